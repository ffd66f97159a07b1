# Precompiled headers. Three quarters of a typical source file's compile time here goes into reading
# Qt's, QCoro's and the standard library's headers, so they are compiled once:
# - velotta_precompile(<target> REUSE): the shared set below, compiled once in the host target
#   velotta_pch and reused by the libraries, velotta-sync, the test programs and their support
#   library;
# - velotta_precompile(<target> HEADERS <header> ...): a set of the target's own (those headers,
#   then the shared set without QCoro), for targets that read large headers of their own (Qt Quick,
#   Qt Widgets, cpp-httplib).
# GCC refuses a precompiled header built with other flags, and CMake asks it to say so
# (-Winvalid-pch), which -Werror makes an error: a target that cannot use it fails to build rather
# than silently compiling slowly.
# VELOTTA_PCH=OFF builds without them (e.g. to check that each file includes what it uses).
option(VELOTTA_PCH "Precompile the Qt, QCoro and standard library headers" ON)

# Only headers that do not depend on which Qt modules a target links (QT_GUI_LIB and the like are
# defined per target, and QtTest reads them), so one precompiled set fits every target.
set(VELOTTA_PCH_HEADERS
    <QByteArray>
    <QCoreApplication>
    <QDateTime>
    <QDir>
    <QFile>
    <QFileInfo>
    <QHash>
    <QJsonArray>
    <QJsonDocument>
    <QJsonObject>
    <QList>
    <QLoggingCategory>
    <QObject>
    <QPointer>
    <QString>
    <QStringList>
    <QTimer>
    <QUrl>
    <QVariant>
    <algorithm>
    <chrono>
    <functional>
    <memory>
    <optional>
    <utility>
    <vector>
)
# For the targets that link QCoro (the shared set).
set(VELOTTA_PCH_QCORO_HEADERS <qcoro/qcorotask.h>)

if(VELOTTA_PCH)
    if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
        # What ccache needs to hit on sources compiled against a precompiled header (its manual,
        # "Precompiled headers"): GCC names the header in its preprocessed output, and clang leaves
        # the time out of the header it writes. The sloppiness it needs is set by the launcher.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            add_compile_options(-fpch-preprocess)
        elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
            add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
        endif()
    endif()
    # The host of the shared set: nothing but the headers, with the flags of every target of ours.
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/velotta_pch.cpp" CONTENT "// The shared precompiled headers' host.\n")
    add_library(velotta_pch STATIC "${CMAKE_BINARY_DIR}/velotta_pch.cpp")
    target_link_libraries(velotta_pch PRIVATE Qt6::Core QCoro6::Core)
    target_precompile_headers(velotta_pch PRIVATE ${VELOTTA_PCH_HEADERS} ${VELOTTA_PCH_QCORO_HEADERS})
    velotta_warnings(velotta_pch)
endif()

function(velotta_precompile target)
    if(NOT VELOTTA_PCH)
        return()
    endif()
    cmake_parse_arguments(P "REUSE" "" "HEADERS" ${ARGN})
    if(P_REUSE)
        target_precompile_headers(${target} REUSE_FROM velotta_pch)
    else()
        target_precompile_headers(${target} PRIVATE ${P_HEADERS} ${VELOTTA_PCH_HEADERS})
    endif()
endfunction()
