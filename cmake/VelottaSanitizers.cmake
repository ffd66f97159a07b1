# VELOTTA_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer for everything built here; any
# undefined behaviour stops the program so that a test cannot pass over it.
# VELOTTA_FUZZ: clang's libFuzzer instrumentation for the libraries; the fuzz targets link the
# fuzzer's main (fuzz/).
option(VELOTTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(VELOTTA_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(VELOTTA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(VELOTTA_FUZZ)
    # clang 14 cannot emit coverage together with UndefinedBehaviorSanitizer for coroutines ("Cannot
    # represent a difference across sections"), so the libraries get AddressSanitizer and coverage,
    # and the fuzz targets themselves add UndefinedBehaviorSanitizer (fuzz/CMakeLists.txt).
    add_compile_options(-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()
