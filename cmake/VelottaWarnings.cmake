# Warnings for every target of ours; VELOTTA_WERROR (on in CI) turns them into errors.
option(VELOTTA_WERROR "Treat warnings as errors" OFF)

function(velotta_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                             -Wimplicit-fallthrough)
    if(VELOTTA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
