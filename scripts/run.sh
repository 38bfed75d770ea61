#!/usr/bin/env bash
# Sets up a fresh machine, builds and installs the product (the VST3 plug-in into ~/.vst3,
# the factory presets and the manual into /opt/Tarnwick/Riffloom 2) and starts the
# standalone application.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd cmake --install "$build" >/dev/null

exec "$build/Plugins/Riffloom2/Riffloom2_artefacts/Release/Standalone/Riffloom 2"
