# Build settings, compiled into one generated header (velotta/config.h).
set(VELOTTA_BASE_URL "https://api.velotta.app" CACHE STRING "Backend origin (scheme and host)")
set(VELOTTA_ANON_KEY "sb_publishable_velotta_public_client_key_000000" CACHE STRING "Backend publishable key")
set(VELOTTA_REVIEW_EMAIL "review@velotta.test" CACHE STRING "The review account's address (lower case)")
set(VELOTTA_BUNDLE_ID "app.velotta.sync" CACHE STRING "Application identifier: secret-store service, autostart name")
set(VELOTTA_TEAM_ID "VELOTTA0001" CACHE STRING "Code-signing team identifier")
# The two allowed download hosts: the product's web domain and its www host, which serves the feed.
set(VELOTTA_DOWNLOAD_HOSTS "velotta.app;www.velotta.app" CACHE STRING "The two allowed download hosts")
set(VELOTTA_FEED_URL "https://www.velotta.app/linux/update.json" CACHE STRING "Release feed")
# The team's release key: the public key line that `minisign -G` writes (base64 of "Ed", key id, key).
set(VELOTTA_UPDATE_PUBLIC_KEY "RWQ3qnhyEHj4jYQP4dRy3gzGGAeTjW1anrzzy6I6mdJ8yv2cJ1An15KQ"
    CACHE STRING "minisign public key that release manifests are signed with")

list(GET VELOTTA_DOWNLOAD_HOSTS 0 VELOTTA_DOWNLOAD_HOST_1)
list(GET VELOTTA_DOWNLOAD_HOSTS 1 VELOTTA_DOWNLOAD_HOST_2)

configure_file("${CMAKE_CURRENT_LIST_DIR}/config.h.in" "${CMAKE_BINARY_DIR}/generated/velotta/config.h" @ONLY)
add_library(velotta_config INTERFACE)
target_include_directories(velotta_config INTERFACE "${CMAKE_BINARY_DIR}/generated")
