#!/usr/bin/env bash
# Draws docs/screenshot.png: a new document window at its default size with a calculated 30-year
# loan, as a 1600 x 1000 display at 96 dpi shows it. Runs amortiva-screenshot on a virtual X
# display (xvfb-run, Debian package xvfb). Usage: take-screenshot.sh [BUILD_DIR [OUTPUT.png]]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-${AMORTIVA_BUILD_DIR:-$root/build}}"
output="${2:-$root/docs/screenshot.png}"
if ! command -v xvfb-run >/dev/null; then
    echo "take-screenshot.sh needs xvfb-run: apt-get install xvfb xauth" >&2
    exit 1
fi
cmake --build "$build" --target amortiva-screenshot
# Private runtime and settings folders: the program's single-launch channel stays apart from the
# user's, and the picture shows the defaults, not the user's preferences.
runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
mkdir -m 700 "$runtime/run" "$runtime/config"
XDG_RUNTIME_DIR="$runtime/run" XDG_CONFIG_HOME="$runtime/config" LC_ALL=C.UTF-8 QT_QPA_PLATFORM=xcb \
    xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24 -dpi 96" \
    "$build/app/amortiva-screenshot" "$output"
echo "Wrote $output"
