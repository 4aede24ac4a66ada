#!/usr/bin/env bash
# Packs the built game as a .deb, unpacks it into a temporary root (dpkg -x, no install) and runs the
# binary from there: --version, one headless frame on its own data folder, no assets/ of the current
# directory. Then the desktop entry and the AppStream file pass their validators.
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) where dpkg-deb or a validator is missing.
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
# Without dpkg-shlibdeps CPack quietly writes a package with no dependencies.
for tool in dpkg-deb dpkg-shlibdeps cpack desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "deb_test: skipped: $tool is missing (scripts/setup.sh installs the test tools)"
        exit 77
    fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-deb-XXXXXX")
trap 'rm -rf "$work"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
deb=$(find "$work/out" -maxdepth 1 -name 'vantrel_*.deb' -print -quit)
[ -n "$deb" ] || { echo "deb_test: cpack made no .deb" >&2; exit 1; }

fail() { echo "deb_test: $*" >&2; exit 1; }
# Its dependencies name the libraries the binary links.
depends=$(dpkg-deb -f "$deb" Depends)
libs=(libc6 libstdc++6)
# A build without SDL2 (-DVANTREL_SDL=OFF) links none.
if ldd "$build/vantrel" | grep -q libSDL2; then libs+=(libsdl2); fi
for lib in "${libs[@]}"; do
    grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/bin/vantrel usr/share/vantrel/assets/CSV/GameObj.csv usr/share/vantrel/assets/fonts/LICENSE-DejaVu.txt \
    usr/share/applications/com.vantrel.game.desktop usr/share/metainfo/com.vantrel.game.metainfo.xml \
    usr/share/man/man6/vantrel.6 usr/share/doc/vantrel/copyright usr/share/doc/vantrel/headless-runner.md; do
    [ -f "$root/$f" ] || fail "the package has no $f"
done

# Every icon size the art tools wrote, in the hicolor theme.
for icon in "$source"/assets/icons/vantrel-*.png; do
    [ -e "$icon" ] || continue
    px=$(basename "$icon" .png)
    px=${px#vantrel-}
    [ -f "$root/usr/share/icons/hicolor/${px}x${px}/apps/vantrel.png" ] || fail "the package has no ${px}x${px} icon"
done

version=$("$root/usr/bin/vantrel" --version) || fail "--version failed"
expected=$("$build/vantrel" --version)
[ "$version" = "$expected" ] || fail "--version says '$version', the build '$expected'"

# From a folder holding a broken assets/ of its own, with no environment pointing anywhere.
mkdir -p "$work/cwd/assets/CSV" "$work/data"
: >"$work/cwd/assets/CSV/GameObj.csv"
(cd "$work/cwd" && env -u VANTREL_ASSETS XDG_DATA_HOME="$work/xdg" "$root/usr/bin/vantrel" --headless \
    --frames 1 --data-dir "$work/data" --dump "$work/dump.json") || fail "one headless frame failed"
# The start screen's own button: a broken root would show an empty MainLayer.
grep -q '"btn_startGame"' "$work/dump.json" || fail "the headless frame shows no start screen"

desktop-file-validate "$root/usr/share/applications/com.vantrel.game.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/com.vantrel.game.metainfo.xml" ||
    fail "appstreamcli validate"
echo "deb_test: $(basename "$deb") installs and runs; desktop entry and metainfo valid"
