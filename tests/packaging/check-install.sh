#!/usr/bin/env bash
# Installs a build folder with `cmake --install` under a scratch prefix, moves the installed tree
# elsewhere (the programs find what they need from where they lie) and checks its amortiva-cli
# with check-installed-cli.sh.
# Usage: check-install.sh CMAKE BUILD_DIR
set -uo pipefail
cmake=$1 build=$2
here=$(dirname "$0")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! "$cmake" --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
fi
mv "$scratch/prefix" "$scratch/moved"
[ -x "$scratch/moved/libexec/amortiva/amortiva-cli-draw" ] ||
    { echo "FAIL: no libexec/amortiva/amortiva-cli-draw installed" >&2; exit 1; }
"$here/check-installed-cli.sh" "$scratch/moved/bin/amortiva-cli"
