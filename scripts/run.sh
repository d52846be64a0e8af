#!/usr/bin/env bash
# Installs what is missing, builds Amortiva and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=RelWithDebInfo
build="${AMORTIVA_BUILD_DIR:-$root/build}"
if [ -x "$build/app/amortiva" ]; then
    exec "$build/app/amortiva" "$@"
fi
# Until the desktop program is built, show a loan solved by the command-line front end.
exec "$build/cli/amortiva-cli" --amount 250000 --rate 6.5 --payments 360 "$@"
