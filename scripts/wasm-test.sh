#!/usr/bin/env bash
# The portable core under WebAssembly: builds the headless game (no SDL2) and the unit tests with
# emscripten into build-wasm/ (kept between runs), runs the tests under node, and compares the traces of
# the native build's binary and the wasm one on the same scripts and seeds.
#   scripts/wasm-test.sh             build and test
# WASM_BUILD_DIR (default build-wasm) and BUILD_DIR (the native build, default build) change where;
# JOBS (default: the cores) how many compile and test at once. Where emscripten or node is missing it
# says so in one line and exits 77 (a skip), unless CI is set: there it must run.
set -euo pipefail
cd "$(dirname "$0")/.."

WASM_BUILD_DIR=${WASM_BUILD_DIR:-build-wasm}
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
for tool in emcmake em++ node; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wasm-test: $tool is missing (apt-get install emscripten): the wasm tests are skipped" >&2
        [ -n "${CI:-}" ] && exit 1
        exit 77
    fi
done
# Emscripten's JS optimizer looks for its modules in Debian's node folder, whatever node is on the PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -x "$BUILD_DIR/vantrel" ]; then
    echo "wasm-test: $BUILD_DIR/vantrel is missing: build the native game first (scripts/setup.sh)" >&2
    exit 1
fi
# Release: the tests are the same, and a wasm with its debug sections is some 20 MB and slow to link.
if ! log=$(emcmake cmake -S . -B "$WASM_BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_SDL=OFF \
    -DVANTREL_TESTS=ON -DVANTREL_WERROR=ON -DVANTREL_NATIVE_BINARY="$(realpath "$BUILD_DIR/vantrel")" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "wasm-test: configuring $WASM_BUILD_DIR failed" >&2
    exit 1
fi
cmake --build "$WASM_BUILD_DIR" -j "$JOBS"
ctest --test-dir "$WASM_BUILD_DIR" --output-on-failure --no-tests=error -j "$JOBS"
