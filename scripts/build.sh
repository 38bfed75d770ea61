#!/usr/bin/env bash
# Configures and builds into ./build (or $RIFFLOOM_BUILD_DIR): everything, or only the targets
# named in $RIFFLOOM_BUILD_TARGETS (separated by blanks). Arguments go to the configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build}"

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
elif [ $# -gt 0 ]; then
    cmake "$build" "$@" >/dev/null
fi

targets=()
for target in ${RIFFLOOM_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done
cmake --build "$build" "${targets[@]}"
