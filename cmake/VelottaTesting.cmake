# add_velotta_test(<name> SOURCES ... [LIBS ...] [LABELS unit|integration|ui|e2e|plain] [ENVIRONMENT ...])
# One executable per unit, registered with CTest under its label.
#
# VELOTTA_TEST_LABELS: the labels whose tests this tree builds by default; the others are still
# defined (and registered, for the test presets to filter out) but left out of "all", so that a test
# command running each test in one build tree only compiles it there.
set(VELOTTA_TEST_LABELS "" CACHE STRING "Labels of the tests built by default (empty: all)")

function(add_velotta_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
    if(NOT T_LABELS)
        set(T_LABELS unit)
    endif()
    set(built ON)
    if(VELOTTA_TEST_LABELS)
        set(built OFF)
        foreach(label IN LISTS T_LABELS)
            if(label IN_LIST VELOTTA_TEST_LABELS)
                set(built ON)
            endif()
        endforeach()
    endif()
    if(built)
        add_executable(${name} ${T_SOURCES})
    else()
        add_executable(${name} EXCLUDE_FROM_ALL ${T_SOURCES})
    endif()
    target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
    velotta_warnings(${name})
    velotta_precompile(${name} REUSE)
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                                            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENVIRONMENT}")
endfunction()
