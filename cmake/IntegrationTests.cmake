# The integration host: loads the built VST3 bundle exactly as a DAW would, through
# JUCE's VST3 hosting. It links its own JUCE modules, never the product's shared code,
# so the plug-in runs with nothing of the host's build inside it.
file(GLOB_RECURSE RIFFLOOM_INTEGRATION_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/Tests/Integration/*.cpp")

if(RIFFLOOM_INTEGRATION_SOURCES)
    juce_add_console_app(riffloom_integration_tests PRODUCT_NAME "Riffloom Integration Tests")
    target_sources(riffloom_integration_tests PRIVATE
        ${RIFFLOOM_INTEGRATION_SOURCES}
        "${CMAKE_SOURCE_DIR}/Tests/Support/TestMain.cpp"
        "${CMAKE_SOURCE_DIR}/Tests/Support/TestEnvironment.cpp")
    target_include_directories(riffloom_integration_tests PRIVATE
        "${CMAKE_SOURCE_DIR}/Tests/Support"
        "${CMAKE_SOURCE_DIR}/Tests/Integration")
    target_compile_definitions(riffloom_integration_tests PRIVATE
        ${RIFFLOOM_JUCE_DEFINITIONS}
        JUCE_PLUGINHOST_VST3=1
        RIFFLOOM_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/Tests/data"
        RIFFLOOM_BUILD_DIR="${CMAKE_BINARY_DIR}"
        RIFFLOOM_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Riffloom2_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        RIFFLOOM_VERSION="${RIFFLOOM_VERSION}")
    target_link_libraries(riffloom_integration_tests PRIVATE
        juce::juce_audio_processors
        juce::juce_gui_basics
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        GTest::gtest
        GTest::gmock)
    riffloom_build_as_test_harness(riffloom_integration_tests)
    # Tests run against the freshly built bundle.
    add_dependencies(riffloom_integration_tests Riffloom2_VST3)
    gtest_discover_tests(riffloom_integration_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endif()
