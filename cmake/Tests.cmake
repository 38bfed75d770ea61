# Test suites: one GoogleTest executable per module, all discovered into CTest.
# Each process runs with a temporary HOME (see Tests/Support/TestMain.cpp).
include(GoogleTest)
enable_testing()

# The temporary HOME is shared with the benchmarks, which have a main of their own.
add_library(riffloom_test_environment STATIC "${CMAKE_SOURCE_DIR}/Tests/Support/TestEnvironment.cpp")
riffloom_use_shared_code(riffloom_test_environment)
target_include_directories(riffloom_test_environment PUBLIC "${CMAKE_SOURCE_DIR}/Tests/Support")

# Windows on a virtual display are read back from the X server itself.
find_package(X11 REQUIRED)
add_library(riffloom_test_support STATIC "${CMAKE_SOURCE_DIR}/Tests/Support/TestMain.cpp"
                                         "${CMAKE_SOURCE_DIR}/Tests/Support/ScreenCapture.cpp")
riffloom_use_shared_code(riffloom_test_support)
target_include_directories(riffloom_test_support PUBLIC "${CMAKE_SOURCE_DIR}/Tests/Support")
target_compile_definitions(riffloom_test_support
    PUBLIC RIFFLOOM_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/Tests/data"
           RIFFLOOM_BUILD_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(riffloom_test_support PUBLIC riffloom_test_environment GTest::gtest GTest::gmock X11::X11)

# A build that runs only some tests (scripts/test-tsan.sh passes its --gtest_filter) compiles
# only the test sources that define them.
set(RIFFLOOM_TEST_FILTER "" CACHE STRING "Build only the test sources this GoogleTest filter can run")
include(cmake/TestSelection.cmake)

# riffloom_build_as_test_harness(<target>): a test runner's own code, and the framework's modules
# where a runner builds them itself (the integration host, the Ardour runner), build at -O1 in a
# release build, which takes about a third off their compile time. The tests drive the product's
# shared code or its bundle, which keep their release build, so what is tested is what ships. Set
# on the sources, as the framework's recommended flags come after a target's own options.
file(GLOB _riffloom_framework_sources "${JUCE_MODULES_DIR}/*/*.cpp")
function(riffloom_build_as_test_harness target)
    get_target_property(harness_sources ${target} SOURCES)
    set_property(SOURCE ${harness_sources} ${_riffloom_framework_sources} TARGET_DIRECTORY ${target}
                 PROPERTY COMPILE_OPTIONS $<$<CONFIG:Release>:-O1>)
endfunction()

# riffloom_add_test_suite(<name> <folder under Tests/>)
function(riffloom_add_test_suite name folder)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Tests/${folder}/*.cpp")
    if(NOT sources)
        return()
    endif()
    if(NOT RIFFLOOM_TEST_FILTER STREQUAL "")
        riffloom_select_test_sources(sources "${RIFFLOOM_TEST_FILTER}" ${sources})
        # With none of its tests chosen the suite is its main alone, which runs no test.
        if(NOT sources)
            set(sources "${CMAKE_SOURCE_DIR}/Tests/Support/TestMain.cpp")
        endif()
    endif()
    add_executable(${name} ${sources})
    riffloom_use_shared_code(${name})
    target_link_libraries(${name} PRIVATE riffloom_test_support)
    # The suites build with the same options, so the first one's precompiled header serves all.
    get_property(header_donor GLOBAL PROPERTY RIFFLOOM_TEST_HEADER_DONOR)
    if(header_donor)
        riffloom_reuse_precompiled_headers(${name} ${header_donor})
    else()
        riffloom_precompile_headers(${name} <gtest/gtest.h> <gmock/gmock.h>)
        set_property(GLOBAL PROPERTY RIFFLOOM_TEST_HEADER_DONOR ${name})
    endif()
    riffloom_build_as_test_harness(${name})
    # Helpers shared by a suite's topic folders sit at the suite's root.
    target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/Tests/${folder}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()

riffloom_add_test_suite(mirel_lib_tests mirel_lib)
riffloom_add_test_suite(tarnwick_module_tests tarnwick_module)
riffloom_add_test_suite(riffloom2_tests Riffloom2)
# The content tests read the factory presets the build writes.
add_dependencies(riffloom2_tests factory_presets)

# riffloom_add_own_display_test(<name> <suite> <filter> <size>): tests of a suite run on an X server
# of their own, of that size (WIDTHxHEIGHT); they find its size in RIFFLOOM_OWN_DISPLAY and skip
# themselves on the display the other tests share.
find_program(RIFFLOOM_XVFB_RUN xvfb-run REQUIRED)
function(riffloom_add_own_display_test name suite filter size)
    add_test(NAME "${name}"
        COMMAND "${RIFFLOOM_XVFB_RUN}" -a -s "-screen 0 ${size}x24" $<TARGET_FILE:${suite}>
                "--gtest_filter=${filter}")
    # A filter that picks no test is a mistake of the list, not a pass.
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "RIFFLOOM_OWN_DISPLAY=${size}" TIMEOUT 300
                                              FAIL_REGULAR_EXPRESSION "Running 0 tests")
endfunction()

# The standalone window on the display, read back from the screen, so that no other test's window
# shows in the pictures. The window draws its own title bar, so none needs a window manager.
foreach(size 1920x1200 1366x768)
    riffloom_add_own_display_test("StandaloneWindowOnScreen.OnItsOwnDisplay.${size}" riffloom2_tests
                                  "StandaloneWindowOnScreen.*" ${size})
endforeach()

# Real pop-up menus close when the process loses the keyboard focus, which other tests' windows on
# a shared display take. The editing session's seeds run one a server, in parallel.
riffloom_add_own_display_test("MenuTracker.OnItsOwnDisplay" mirel_lib_tests "MenuTracker.*" 1920x1080)
riffloom_add_own_display_test("ProductEditor.AMenuChoiceAcrossAKeyswitch.OnItsOwnDisplay" riffloom2_tests
                              "ProductEditor.AMenuChoiceAcrossAKeyswitch*" 1920x1080)
foreach(seed RANGE 9)
    riffloom_add_own_display_test("EditingSession.OnItsOwnDisplay.${seed}" riffloom2_tests
                                  "Seeds/EditingSession.*/${seed}" 1920x1080)
endforeach()

include(cmake/IntegrationTests.cmake)
# Ardour cannot load a bundle built with sanitizers: their runtime must come first in the process.
if(NOT RIFFLOOM_SANITIZE)
    include(cmake/ArdourTests.cmake)
endif()

# The install step stages everything below DESTDIR and nowhere else.
add_test(NAME Install.StagesEverythingBelowDestdir
    COMMAND "${CMAKE_COMMAND}" -DBUILD_DIR=${CMAKE_BINARY_DIR} -DSTAGE=${CMAKE_BINARY_DIR}/install-stage
            "-DVST3_DIR=${RIFFLOOM_VST3_INSTALL_DIR}" "-DDATA_DIR=${RIFFLOOM_PRODUCT_DATA_DIR}"
            -P "${CMAKE_SOURCE_DIR}/Tests/Install/StagedInstall.cmake")
