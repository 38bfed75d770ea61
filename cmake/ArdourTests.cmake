# The plug-in in a real host: headless Ardour (Debian's `ardour` package) loads the built VST3
# bundle, with the factory presets staged, and runs each step of a test in a process of its
# own (Tests/Ardour/riffloom_session.lua). A small library preloaded into Ardour fills its
# plug-in list, which the headless program never does itself. The runner only starts processes
# and reads files, so it builds the framework's core and message loop alone.
add_library(riffloom_ardour_preload MODULE "${CMAKE_SOURCE_DIR}/Tests/Ardour/ArdourPreload.cpp")
target_link_libraries(riffloom_ardour_preload PRIVATE ${CMAKE_DL_LIBS})

juce_add_console_app(riffloom_ardour_tests PRODUCT_NAME "Riffloom Ardour Tests")
target_sources(riffloom_ardour_tests PRIVATE
    "${CMAKE_SOURCE_DIR}/Tests/Ardour/HeadlessArdour.cpp"
    "${CMAKE_SOURCE_DIR}/Tests/Ardour/ArdourSessionTest.cpp"
    "${CMAKE_SOURCE_DIR}/Tests/Support/TestMain.cpp"
    "${CMAKE_SOURCE_DIR}/Tests/Support/TestEnvironment.cpp")
target_include_directories(riffloom_ardour_tests PRIVATE "${CMAKE_SOURCE_DIR}/Tests/Support")
target_compile_definitions(riffloom_ardour_tests PRIVATE
    ${RIFFLOOM_JUCE_DEFINITIONS}
    RIFFLOOM_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/Tests/data"
    RIFFLOOM_ARDOUR_SCRIPTS_DIR="${CMAKE_SOURCE_DIR}/Tests/Ardour"
    RIFFLOOM_ARDOUR_PRELOAD="$<TARGET_FILE:riffloom_ardour_preload>"
    RIFFLOOM_FACTORY_PRESETS_DIR="${RIFFLOOM_FACTORY_PRESETS_DIR}"
    RIFFLOOM_VST3_BUNDLE="$<GENEX_EVAL:$<TARGET_PROPERTY:Riffloom2_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>")
target_link_libraries(riffloom_ardour_tests PRIVATE
    juce::juce_events
    juce::juce_recommended_config_flags
    juce::juce_recommended_warning_flags
    GTest::gtest)
riffloom_build_as_test_harness(riffloom_ardour_tests)
add_dependencies(riffloom_ardour_tests Riffloom2_VST3 factory_presets riffloom_ardour_preload)

gtest_discover_tests(riffloom_ardour_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
