#!/bin/sh
# Fails unless the locale named by $1 (such as de_DE.UTF-8) is installed; the GUI tests that run
# under it need it. scripts/install-deps.sh generates it.
want=$(printf '%s' "$1" | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/')
if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8$/utf8/' | grep -qx "$want"; then
    exit 0
fi
echo "The locale $1 is not installed: run scripts/install-deps.sh" >&2
exit 1
