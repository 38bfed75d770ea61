# Our two JUCE modules: the maker's frame and the in-house library.
juce_add_module("${CMAKE_SOURCE_DIR}/Modules/mirel_lib")
juce_add_module("${CMAKE_SOURCE_DIR}/Modules/tarnwick_module")
target_link_libraries(tarnwick_module INTERFACE EXPAT::EXPAT)
target_compile_definitions(tarnwick_module INTERFACE
    TARNWICK_MAKER_WEBSITE_ROOT="${RIFFLOOM_MAKER_WEBSITE_ROOT}")
