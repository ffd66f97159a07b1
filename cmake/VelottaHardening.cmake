# Debian's hardening flags (dpkg-buildflags with every hardening feature): stack protector, fortified
# libc calls, format checks, full RELRO and immediate binding. On for the builds that are shipped or
# installed (presets release and ci, both optimised as fortified calls need), so the tests run the program as the .deb ships it. Only the
# hardening part is taken: the build type keeps choosing optimisation and debug information, and file
# paths stay absolute (tests find their data through __FILE__).
option(VELOTTA_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" OFF)

if(VELOTTA_HARDENING)
    find_program(VELOTTA_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    function(velotta_buildflags name out)
        execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                "${VELOTTA_DPKG_BUILDFLAGS}" --get ${name}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
        set(${out} ${flags} PARENT_SCOPE)
    endfunction()
    velotta_buildflags(CPPFLAGS cppflags)
    velotta_buildflags(CXXFLAGS cxxflags)
    velotta_buildflags(LDFLAGS ldflags)
    add_compile_options(${cxxflags} ${cppflags})
    add_link_options(${ldflags})
endif()
