#!/usr/bin/env bash
# The browser build: a static site in build-web/site/ (copy it to any static host).
#   scripts/web.sh              installs what is missing, builds SDL2 + SDL2_mixer for WebAssembly once
#                               (into the cache), builds the game and writes the site
#   scripts/web.sh serve [PORT] serves the site on http://localhost:PORT/ (default 8080)
# The site always carries the test scripts under site/test/ (a few kB). VANTREL_WEB_CACHE (default
# $XDG_CACHE_HOME/vantrel-web) keeps the sources and libraries between builds; JOBS (default: the
# cores) the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
OUT=$ROOT/build-web
SITE=$OUT/site

if [ "${1:-}" = "serve" ]; then
    PORT=${2:-8080}
    [ -f "$SITE/index.html" ] || { echo "web: no site in $SITE; run scripts/web.sh first" >&2; exit 1; }
    echo "web: serving $SITE on http://localhost:$PORT/"
    # Python's own table may lack .wasm, and a browser compiles a module as it streams only when its
    # type is application/wasm.
    exec python3 - "$SITE" "$PORT" <<'EOF'
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream"}
    def end_headers(self):
        # The service worker is the cache; the server always gives the newest file.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[2])),
                                functools.partial(Handler, directory=sys.argv[1])).serve_forever()
EOF
fi

JOBS=${JOBS:-$(nproc)}
CACHE=${VANTREL_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantrel-web}
mkdir -p "$CACHE" "$OUT"

# ---- packages -----------------------------------------------------------------------------------------
need=()
for p in emscripten chromium python3 rapidjson-dev libstb-dev; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#need[@]} -gt 0 ]; then
    echo "web: installing ${need[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
# Debian's emscripten runs its JS optimizer on the system's node modules, and brings its libraries
# prebuilt in a frozen cache of its own.
export NODE_PATH=/usr/share/nodejs

# ---- SDL2 and SDL2_mixer from Debian's source packages ------------------------------------------------
# A private sources list with a deb-src line for each of the system's deb lines and lists of its own: the
# system's apt state is left as it was.
fetch_sources() {
    local apt=$CACHE/apt
    mkdir -p "$apt/lists/partial" "$apt/archives/partial"
    : >"$apt/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$apt/sources.list"
    done
    # deb822 files: a deb-src stanza of each deb one.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'BEGIN{RS=""; ORS="\n\n"} /(^|\n)Types:[^\n]*deb/ {
                 sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >"$apt/$(basename "$f")"
    done
    local opts=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt"
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache::Archives="$apt/archives"
        -o Dir::Cache::pkgcache="" -o Dir::Cache::srcpkgcache="")
    apt-get "${opts[@]}" update -qq
    (cd "$CACHE/src" && apt-get "${opts[@]}" source -qq --download-only libsdl2 libsdl2-mixer &&
        for dsc in ./*.dsc; do dpkg-source -x --no-check "$dsc" >/dev/null; done)
}

sdl_dir() { find "$CACHE/src" -maxdepth 1 -type d -name "$1-[0-9]*" | sort | tail -n 1; }

if [ ! -f "$CACHE/prefix/lib/libSDL2.a" ] || [ ! -f "$CACHE/prefix/lib/libSDL2_mixer.a" ]; then
    mkdir -p "$CACHE/src"
    if [ -z "$(sdl_dir libsdl2)" ] || [ -z "$(sdl_dir libsdl2-mixer)" ]; then
        echo "web: fetching the source packages of SDL2 and SDL2_mixer"
        fetch_sources
    fi
fi

if [ ! -f "$CACHE/prefix/lib/libSDL2.a" ]; then
    echo "web: building SDL2 for WebAssembly (a few minutes, once)"
    rm -rf "$CACHE/build-sdl2"
    # The subsystems the game does not call are left out (fewer configure checks and sources); so are
    # the drivers that are only ever chosen by name (dummy and disk audio, dummy and offscreen video).
    emcmake cmake -S "$(sdl_dir libsdl2)" -B "$CACHE/build-sdl2" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$CACHE/prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
        -DSDL_THREADS=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_OPENGL=OFF -DSDL_DISKAUDIO=OFF \
        -DSDL_DUMMYAUDIO=OFF -DSDL_DUMMYVIDEO=OFF -DSDL_OFFSCREEN=OFF >"$CACHE/build-sdl2.log" 2>&1 ||
        { tail -n 30 "$CACHE/build-sdl2.log" >&2; exit 1; }
    if ! { cmake --build "$CACHE/build-sdl2" -j "$JOBS" && cmake --install "$CACHE/build-sdl2"; } \
        >>"$CACHE/build-sdl2.log" 2>&1; then
        tail -n 30 "$CACHE/build-sdl2.log" >&2
        exit 1
    fi
fi

if [ ! -f "$CACHE/prefix/lib/libSDL2_mixer.a" ]; then
    echo "web: building SDL2_mixer for WebAssembly (OGG only, its own decoder)"
    rm -rf "$CACHE/build-mixer"
    emcmake cmake -S "$(sdl_dir libsdl2-mixer)" -B "$CACHE/build-mixer" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$CACHE/prefix" -DCMAKE_PREFIX_PATH="$CACHE/prefix" \
        -DSDL2_DIR="$CACHE/prefix/lib/cmake/SDL2" -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF \
        -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
        -DSDL2MIXER_VORBIS=STB \
        -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
        -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVE=OFF -DSDL2MIXER_CMD=OFF \
        >"$CACHE/build-mixer.log" 2>&1 || { tail -n 30 "$CACHE/build-mixer.log" >&2; exit 1; }
    if ! { cmake --build "$CACHE/build-mixer" -j "$JOBS" && cmake --install "$CACHE/build-mixer"; } \
        >>"$CACHE/build-mixer.log" 2>&1; then
        tail -n 30 "$CACHE/build-mixer.log" >&2
        exit 1
    fi
fi

echo "web: SDL2 and SDL2_mixer ready in $CACHE/prefix"

# ---- the game -----------------------------------------------------------------------------------------
# Emscripten's toolchain hides the host's /usr/include: RapidJSON's and stb's headers alone, copied.
HOSTINC=$OUT/hostinc
mkdir -p "$HOSTINC"
rm -rf "$HOSTINC/rapidjson" "$HOSTINC/stb"
cp -r /usr/include/rapidjson "$HOSTINC/rapidjson"
cp -r /usr/include/stb "$HOSTINC/stb"
EXTRA_ARGS=()
[ -n "${CI:-}" ] && EXTRA_ARGS+=(-DVANTREL_WERROR=ON)
if ! log=$(emcmake cmake -S . -B "$OUT/game" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
    -DVANTREL_WEB_PREFIX="$CACHE/prefix" -DRAPIDJSON_INCLUDE="$HOSTINC" -DSTB_INCLUDE="$HOSTINC/stb" \
    "${EXTRA_ARGS[@]}" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "web: configuring $OUT/game failed" >&2
    exit 1
fi
cmake --build "$OUT/game" -j "$JOBS" --target vantrel

# ---- the site -----------------------------------------------------------------------------------------
echo "web: writing $SITE"
rm -rf "$SITE"
mkdir -p "$SITE/icons" "$SITE/test"
cp "$OUT/game/vantrel.js" "$OUT/game/vantrel.wasm" "$OUT/game/vantrel.data" "$SITE/"
cp web/index.html web/manifest.webmanifest "$SITE/"
# The desktop's icons for the tab, and the two sizes a home screen asks of a web app.
for px in 32 64 256; do cp "assets/icons/vantrel-$px.png" "$SITE/icons/"; done
python3 tools/art/gen_icon.py --web "$SITE/icons"
# The test scripts, for ?script=NAME.
cp tests/fixtures/scripts/* scripts/demo-level1.txt "$SITE/test/"
# The service worker caches every file of the site under a name that changes with their contents, so
# a new build replaces the old cache at once.
files=$(cd "$SITE" && find . -type f ! -name sw.js | sed 's|^\./||' | sort)
version=$(cd "$SITE" && printf '%s\n' "$files" | xargs sha256sum | sha256sum | cut -c1-16)
{
    printf 'const VERSION = "vantrel-%s";\nconst FILES = [\n    "./",\n' "$version"
    printf '%s\n' "$files" | sed 's|.*|    "./&",|'
    printf '];\n'
    cat web/sw.js
} >"$SITE/sw.js"
size=$(du -cb "$SITE"/* | tail -n 1 | cut -f1)
gz=$(cd "$SITE" && find . -type f -exec gzip -9c {} \; | wc -c)
echo "web: site ready in $SITE: $(stat -c %s "$SITE/vantrel.wasm") bytes of wasm, $size bytes in all," \
    "$gz gzipped; serve it with scripts/web.sh serve"
