#!/usr/bin/env bash
# Sets up a fresh machine, builds and installs the product (the VST3 plug-in into ~/.vst3,
# the factory presets and the manual into /opt/Tarnwick/Riffloom 2) and starts the
# standalone application. Only what is installed and started is built; the test command
# builds the test suites and benchmarks.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${RIFFLOOM_BUILD_DIR:-$root/build}"

"$root/scripts/setup.sh"
RIFFLOOM_BUILD_TARGETS="Riffloom2_VST3 Riffloom2_Standalone factory_presets manual" "$root/scripts/build.sh"

# The plug-in goes into the user's own folder, so it stays the user's; only the all-users
# folder needs root.
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
cmake --install "$build" --component plugin >/dev/null
$sudo_cmd cmake --install "$build" --component content >/dev/null

exec "$build/Plugins/Riffloom2/Riffloom2_artefacts/Release/Standalone/Riffloom 2"
