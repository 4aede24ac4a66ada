#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), configures into build/ and builds.
#   scripts/setup.sh              everything: the game, the tests, the tools' and the checks' packages
#   scripts/setup.sh --game-only  only what the game needs to build and run, and only its binary
#   scripts/setup.sh --packages   only the packages of the whole build, no configure or build
# BUILD_DIR (default build), BUILD_TYPE, CMAKE_ARGS and JOBS (default: the cores) change where and how;
# VANTREL_PACKAGES adds packages to install.
set -euo pipefail
cd "$(dirname "$0")/.."

game_only=0
packages_only=0
[ "${1:-}" = "--game-only" ] && game_only=1
[ "${1:-}" = "--packages" ] && packages_only=1

# What the game needs to build and run.
GAME_PKGS=(cmake ninja-build g++ rapidjson-dev libsdl2-dev libsdl2-mixer-dev libstb-dev)
# What the tests, benchmarks, tools and checks need besides: Xvfb for the window tests, DejaVu for the
# font generator, GNU parallel for sim-cluster.sh, sox for the music generator, and the package test's
# dpkg-shlibdeps and desktop / AppStream validators, xdotool, openbox and x11-utils for the live
# window tests; emscripten, chromium and Node.js for the wasm and browser builds and their tests (npm
# comes with some builds of nodejs and is a package of its own in Debian's); Slurm and munge for
# sim-slurm.sh's one-node cluster test.
TEST_PKGS=(python3 libgtest-dev libgmock-dev libbenchmark-dev xvfb fonts-dejavu-core parallel sox libsox-fmt-all
    dpkg-dev desktop-file-utils appstream xdotool openbox x11-utils emscripten chromium nodejs slurm-wlm munge)
command -v npm >/dev/null || TEST_PKGS+=(npm)
PKGS=("${GAME_PKGS[@]}")
[ "$game_only" = 1 ] || PKGS+=("${TEST_PKGS[@]}")
# shellcheck disable=SC2206  # a list of words
PKGS+=(${VANTREL_PACKAGES:-})
missing=()
for p in "${PKGS[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
[ "$packages_only" = 1 ] && exit 0

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
JOBS=${JOBS:-$(nproc)}
# CI builds treat warnings as errors.
EXTRA_ARGS=()
[ -n "${CI:-}" ] && EXTRA_ARGS+=(-DVANTREL_WERROR=ON)
TARGET=()
if [ "$game_only" = 1 ]; then
    TARGET=(--target vantrel)
    # A folder already set up with the tests keeps them; a new one is set up without.
    [ -f "$BUILD_DIR/CMakeCache.txt" ] || EXTRA_ARGS+=(-DVANTREL_TESTS=OFF)
else
    EXTRA_ARGS+=(-DVANTREL_TESTS=ON)
fi
# Quiet when configure succeeds; its whole output when it fails.
# shellcheck disable=SC2086  # CMAKE_ARGS is a list of words
if ! log=$(cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" \
    "${EXTRA_ARGS[@]}" ${CMAKE_ARGS:-} 2>&1); then
    printf '%s\n' "$log" >&2
    echo "setup: configuring $BUILD_DIR failed" >&2
    exit 1
fi
cmake --build "$BUILD_DIR" -j "$JOBS" "${TARGET[@]}"
