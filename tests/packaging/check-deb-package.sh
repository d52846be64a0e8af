#!/usr/bin/env bash
# Builds the Debian package of a build folder with `cpack -G DEB` into a scratch folder and checks
# it as dpkg-deb shows it: the control fields (the dependencies dpkg-shlibdeps found among them),
# the files and where they land under /usr, the AppStream metainfo (appstreamcli validate), the
# desktop entry (desktop-file-validate), the MIME type definition, and the programs it holds.
# Usage: check-deb-package.sh CPACK BUILD_DIR VERSION
set -uo pipefail
cpack=$1 build=$2 version=$3

for tool in dpkg-deb dpkg-shlibdeps appstreamcli update-mime-database; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: run scripts/install-deps.sh" >&2
        exit 1
    fi
done

source "$(dirname "$0")/check-common.sh"

if ! "$cpack" -G DEB -B "$scratch/out" --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "FAIL: cpack -G DEB did not build the package" >&2
    exit 1
fi
debs=("$scratch"/out/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "FAIL: expected one .deb, found: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "amortiva_${version}_${arch}.deb" ] || fail "package file named $(basename "$deb")"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = amortiva ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
# Read whole, not through `grep -q`, whose early exit would fail the pipe under pipefail.
description=$(field Description)
[[ "${description%%$'\n'*}" == *"loan calculator"* ]] || fail "Description: ${description%%$'\n'*}"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
depends=$(field Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    libqt6charts6 libqt6svg6; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib: $depends"
done
[[ "$(field Recommends)" == *shared-mime-info* ]] || fail "Recommends: $(field Recommends)"

# Files: what must be there, under /usr only, and no database that the system's triggers own.
dpkg-deb -c "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' >"$scratch/files"
for path in \
    ./usr/bin/amortiva \
    ./usr/bin/amortiva-cli \
    ./usr/libexec/amortiva/amortiva-cli-draw \
    "./usr/share/amortiva/help/Amortiva Help.html" \
    ./usr/share/applications/amortiva.desktop \
    ./usr/share/mime/packages/amortiva.xml \
    ./usr/share/icons/hicolor/scalable/apps/amortiva.svg \
    ./usr/share/icons/hicolor/scalable/mimetypes/application-x-vnd.brightfen.amortiva-document.svg \
    ./usr/share/metainfo/com.brightfen.amortiva.metainfo.xml; do
    grep -qxF "$path" "$scratch/files" || fail "missing $path"
done
grep -v -e '^\./$' -e '^\./usr/' "$scratch/files" | grep . && fail "files outside /usr"
grep -E '^\./usr/bin/.' "$scratch/files" | grep -vxE '\./usr/bin/(amortiva|amortiva-cli)' | grep . &&
    fail "programs that are not Amortiva's in /usr/bin"
grep -E '^\./usr/share/mime/.*[^/]$' "$scratch/files" | grep -vxF ./usr/share/mime/packages/amortiva.xml |
    grep . && fail "MIME database files in the package"
grep -E 'mimeinfo\.cache|icon-theme\.cache' "$scratch/files" && fail "desktop or icon caches in the package"
grep -F "$build" "$scratch/files" && fail "build paths in the package"

# The files themselves.
root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
# The program finds its help in share/amortiva/help beside its bin folder.
[ -f "$root/usr/bin/../share/amortiva/help/Amortiva Help.html" ] || fail "no help beside the program"
metainfo=$root/usr/share/metainfo/com.brightfen.amortiva.metainfo.xml
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -q '<launchable type="desktop-id">amortiva.desktop</launchable>' "$metainfo" ||
    fail "the metainfo does not launch amortiva.desktop"
desktop=$root/usr/share/applications/amortiva.desktop
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
else
    echo "desktop-file-validate not installed: the desktop entry is not validated"
fi
type=application/x-vnd.brightfen.amortiva-document
grep -qx "MimeType=$type;" "$desktop" || fail "the desktop entry does not open $type"
grep -q "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo does not provide $type"
# The system's MIME database takes the definition: the type with its suffix and magic.
cp -r "$root/usr/share/mime" "$scratch/mime"
update-mime-database "$scratch/mime" >/dev/null || fail "update-mime-database"
grep -q '<glob pattern="\*.amortiva"' "$scratch/mime/$type.xml" 2>/dev/null ||
    fail "the MIME database has no $type with *.amortiva"

# The stripped program computes.
payment=$("$root/usr/bin/amortiva-cli" --amount 100000 --rate 7.5 --payments 360 \
    --loan-start 01/01/2024 | head -1 | tr -d ' ')
[ "$payment" = 699.215 ] || fail "amortiva-cli from the package printed \"$payment\""
# Its text outputs load Qt Core only; its drawn outputs start the drawing program in libexec.
"$(dirname "$0")/check-installed-cli.sh" "$root/usr/bin/amortiva-cli" ||
    fail "the packaged amortiva-cli"

if [ "$errors" -ne 0 ]; then
    echo "$errors check(s) of $(basename "$deb") failed" >&2
    exit 1
fi
echo "$(basename "$deb"): $(grep -c . "$scratch/files") entries, Depends: $depends"
