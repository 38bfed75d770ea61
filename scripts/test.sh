#!/usr/bin/env bash
# Sets up a fresh machine, builds everything and runs every test suite.
# GUI tests need a display, so the whole run happens inside a virtual X server.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
cd "$build"
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$(nproc)" "$@"
