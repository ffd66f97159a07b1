# The Linux application bundle and its packages.
#
# `cmake --install <build> --prefix <dir>/VelottaSync.app` lays out the bundle:
#   Info.json                      "CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString" (JSON)
#   bin/velotta-sync               the program, looking for private libraries in ../lib
#   lib/                           private libraries: the window scenes (libvelotta-sync-scenes.so),
#                                  loaded when a window first opens; Qt comes from the system
#   share/applications, share/icons, share/metainfo  desktop entry, icons, AppStream metainfo
#   _CodeSignature/manifest.json   every entry's path, kind, size, SHA-256 and mode, bundle and team id,
#                                  with manifest.json.minisig beside it (written by scripts/release)
set(VELOTTA_BUILD_NUMBER "1" CACHE STRING "Build number of this release (the bundle's CFBundleVersion)")

if(TARGET velotta-sync)
    set_target_properties(velotta-sync PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
endif()

configure_file("${PROJECT_SOURCE_DIR}/packaging/bundle/Info.json.in" "${CMAKE_BINARY_DIR}/bundle/Info.json" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/bundle/Info.json" DESTINATION .)
install(DIRECTORY DESTINATION lib)
# The desktop entry, metainfo and icons are installed with the windows that use them (src/ui).

if(TARGET velotta_updates AND EXISTS "${PROJECT_SOURCE_DIR}/tools/bundlemanifest/CMakeLists.txt")
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/bundlemanifest" "${CMAKE_BINARY_DIR}/tools/bundlemanifest")
endif()

# The .deb is made from the same installed files by packaging/deb/build (scripts/release calls it):
# the program and its private library under /usr/lib/velotta-sync, share/ under /usr/share.
