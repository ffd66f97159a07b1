# The Linux application bundle and its packages.
#
# `cmake --install <build> --prefix <dir>/VelottaSync.app` lays out the bundle:
#   Info.json                      "CFBundleIdentifier", "CFBundleVersion", "CFBundleShortVersionString" (JSON)
#   bin/velotta-sync               the program, looking for private libraries in ../lib
#   lib/                           private libraries: the window scenes (libvelotta-sync-scenes.so),
#                                  loaded when a window first opens; Qt comes from the system
#   share/applications, share/icons  desktop entry and icon
#   _CodeSignature/manifest.json   every entry's path, kind, size, SHA-256 and mode, bundle and team id,
#                                  with manifest.json.minisig beside it (written by scripts/release)
set(VELOTTA_BUILD_NUMBER "1" CACHE STRING "Build number of this release (the bundle's CFBundleVersion)")

if(TARGET velotta-sync)
    set_target_properties(velotta-sync PROPERTIES INSTALL_RPATH "$ORIGIN/../lib")
endif()

configure_file("${PROJECT_SOURCE_DIR}/packaging/bundle/Info.json.in" "${CMAKE_BINARY_DIR}/bundle/Info.json" @ONLY)
install(FILES "${CMAKE_BINARY_DIR}/bundle/Info.json" DESTINATION .)
install(DIRECTORY DESTINATION lib)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/velotta-sync.desktop" DESTINATION share/applications)
install(FILES "${PROJECT_SOURCE_DIR}/packaging/icons/velotta-sync.svg" DESTINATION share/icons/hicolor/scalable/apps)

if(TARGET velotta_updates AND EXISTS "${PROJECT_SOURCE_DIR}/tools/bundlemanifest/CMakeLists.txt")
    add_subdirectory("${PROJECT_SOURCE_DIR}/tools/bundlemanifest" "${CMAKE_BINARY_DIR}/tools/bundlemanifest")
endif()

# The .deb installs the signed bundle system-wide: scripts/release fills deb-root/ with
# /opt/VelottaSync.app, a desktop entry, the icon and /usr/bin/velotta-sync, then runs cpack. Being
# read-only for the rider, such an install is left alone by the updater; apt updates it.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "velotta-sync")
set(CPACK_PACKAGE_VENDOR "Velotta")
set(CPACK_PACKAGE_CONTACT "Velotta <support@velotta.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sends the rides Zwift records to your Velotta account")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}+${VELOTTA_BUILD_NUMBER}")
set(CPACK_PACKAGE_FILE_NAME "velotta-sync_${PROJECT_VERSION}+${VELOTTA_BUILD_NUMBER}_amd64")
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "amd64")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
# The libraries the program links are found by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
set(CPACK_INSTALLED_DIRECTORIES "${CMAKE_BINARY_DIR}/deb-root;/")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
include(CPack)
