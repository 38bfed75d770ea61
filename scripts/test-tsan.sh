#!/usr/bin/env bash
# Builds the model, frame and product suites (the processors' thread tests among them) with
# ThreadSanitizer, at -O1 with line tables only to keep the build short, into ./build-tsan (or
# $RIFFLOOM_BUILD_DIR) and runs them; any data race fails the run. Extra arguments go to every
# suite, e.g. --gtest_filter='PhraseManagerConcurrency*'. With a filter (the flag or GTEST_FILTER),
# only the test sources that define its tests are compiled.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build-tsan}"

filter="${GTEST_FILTER:-}"
for argument in "$@"; do
    case "$argument" in
        --gtest_filter=*) filter="${argument#--gtest_filter=}" ;;
    esac
done

"$root/scripts/setup.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRIFFLOOM_SANITIZE=thread \
    -DRIFFLOOM_BUILD_BENCHMARKS=OFF "-DRIFFLOOM_TEST_FILTER=$filter" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" --target mirel_lib_tests tarnwick_module_tests riffloom2_tests

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
cd "$build"
# Each suite runs alone on an X server of its own, so the tests that open real menus run too.
export RIFFLOOM_OWN_DISPLAY=1920x1080
screen=(-s "-screen 0 ${RIFFLOOM_OWN_DISPLAY}x24")
xvfb-run -a "${screen[@]}" ./mirel_lib_tests "$@"
xvfb-run -a "${screen[@]}" ./tarnwick_module_tests "$@"
xvfb-run -a "${screen[@]}" ./riffloom2_tests "$@"
