# The framework's and our modules' headers, parsed once per target instead of once per source:
# most of a product or test source's compile time is reading them. A precompiled header holds
# its build folder's paths, so ccache cannot share these sources between build folders; turn
# this off where a cache filled by other folders matters more.
option(RIFFLOOM_PRECOMPILE_HEADERS "Precompile the framework's and the modules' headers" ON)
set(RIFFLOOM_PRECOMPILED_HEADERS
    <juce_audio_utils/juce_audio_utils.h>
    <mirel_lib/mirel_lib.h>
    <tarnwick_module/tarnwick_module.h>)

# The modules' own sources set the framework's options before their includes.
file(GLOB _riffloom_module_sources "${JUCE_MODULES_DIR}/*/*.cpp" "${CMAKE_SOURCE_DIR}/Modules/*/*.cpp")

# Sources that set an option before their first include (the X headers' switch) compile as they are.
function(_riffloom_skip_precompiled_headers target)
    set_source_files_properties(${_riffloom_module_sources} TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
        file(STRINGS "${source}" directives REGEX "^#[ \t]*(define|include)" LIMIT_COUNT 1)
        if(directives MATCHES "define")
            set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
                                        PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
    endforeach()
endfunction()

# riffloom_precompile_headers(<target> [<header>...])
function(riffloom_precompile_headers target)
    if(NOT RIFFLOOM_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${RIFFLOOM_PRECOMPILED_HEADERS} ${ARGN})
    _riffloom_skip_precompiled_headers(${target})
endfunction()


# riffloom_reuse_precompiled_headers(<target> <donor>): the donor's header, for a target built
# with the same options (the test suites), so it is compiled once for all of them.
function(riffloom_reuse_precompiled_headers target donor)
    if(NOT RIFFLOOM_PRECOMPILE_HEADERS)
        return()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${donor})
    _riffloom_skip_precompiled_headers(${target})
endfunction()
