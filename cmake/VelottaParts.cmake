# The parts of the program loaded or started only when they are needed (BundleParts in the core):
# they lie beside the program's private libraries (lib/, next to bin/), in the build tree as in
# the bundle, and a program still in its build tree (the tests) also finds them where they were built.

# velotta_part_library(<target> <file name> <source>...): a library loaded on demand, all of its
# symbols hidden but its entry point (Q_DECL_EXPORT), installed in lib/.
function(velotta_part_library target fileName)
    add_library(${target} MODULE ${ARGN})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${fileName}
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/src/lib"
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src")
    velotta_warnings(${target})
    install(TARGETS ${target} LIBRARY DESTINATION lib)
endfunction()

# velotta_finds_part(<user> <part> <definition>): <user>'s code names the built <part> as
# <definition> (beside VELOTTA_BUILD_DIR, the build tree), and is built after it.
function(velotta_finds_part user part definition)
    target_compile_definitions(${user} PRIVATE
        VELOTTA_BUILD_DIR="${CMAKE_BINARY_DIR}"
        ${definition}="$<TARGET_FILE:${part}>")
    add_dependencies(${user} ${part})
endfunction()
