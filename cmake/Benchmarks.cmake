# Benchmarks: Google Benchmark executables linking the shared code.
file(GLOB RIFFLOOM_BENCHMARK_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/Benchmarks/*.cpp")

if(RIFFLOOM_BENCHMARK_SOURCES)
    add_executable(riffloom_benchmarks ${RIFFLOOM_BENCHMARK_SOURCES})
    riffloom_use_shared_code(riffloom_benchmarks)
    # The allocation counter is shared with the tests.
    target_include_directories(riffloom_benchmarks PRIVATE "${CMAKE_SOURCE_DIR}/Tests/Support")
    target_link_libraries(riffloom_benchmarks PRIVATE riffloom_test_environment benchmark::benchmark
                                                      benchmark::benchmark_main)
endif()
