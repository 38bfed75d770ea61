# Build-wide settings: language level, optional tools, sanitizers.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
    set(CMAKE_BUILD_TYPE Release CACHE STRING "Build type" FORCE)
endif()

option(RIFFLOOM_BUILD_TESTS "Build the test suites" ON)
option(RIFFLOOM_BUILD_BENCHMARKS "Build the benchmarks" ON)
set(RIFFLOOM_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address;undefined or thread")

# Sources compiled with a precompiled header are cached only when ccache may skip the checks
# that such headers defeat (their macros, the build's time, a header newer than the compile).
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
    set(_riffloom_ccache "${CMAKE_COMMAND}" -E env
        "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime" "${CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${_riffloom_ccache})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_riffloom_ccache})
endif()

if(RIFFLOOM_SANITIZE)
    list(JOIN RIFFLOOM_SANITIZE "," _riffloom_sanitizers)
    add_compile_options(-fsanitize=${_riffloom_sanitizers} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_riffloom_sanitizers})
endif()

# The maker's web-site root for the product page (a secure address ending in a slash).
# Empty by default: the top bar's update link then stays disabled.
set(RIFFLOOM_MAKER_WEBSITE_ROOT "" CACHE STRING "The maker's web-site root address, e.g. https://example.com/")
