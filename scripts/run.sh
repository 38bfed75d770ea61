#!/usr/bin/env bash
# Sets up a fresh machine, builds the product and starts the standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$build/Plugins/Riffloom2/Riffloom2_artefacts/Release/Standalone/Riffloom 2"
