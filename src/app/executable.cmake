# The velotta-sync program: the composition root (main.cpp) and its front ends.
add_executable(velotta-sync main.cpp)
target_link_libraries(velotta-sync PRIVATE velotta_app velotta_headless velotta_platform velotta_backend
                                           velotta_config Qt6::Core)
velotta_warnings(velotta-sync)
install(TARGETS velotta-sync RUNTIME DESTINATION bin)
