#!/usr/bin/env bash
# Installs what is missing, builds Amortiva with its tests and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
export AMORTIVA_BUILD_DIR="${AMORTIVA_BUILD_DIR:-$root/build-tests}"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAMORTIVA_BUILD_TESTS=ON "$@"
ctest --test-dir "$AMORTIVA_BUILD_DIR" --output-on-failure --parallel "$(nproc)" --timeout 600
