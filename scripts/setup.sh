#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), configures into build/ and builds.
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev libsdl2-dev libsdl2-mixer-dev libstb-dev xvfb fonts-dejavu-core parallel xdotool openbox x11-utils)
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

BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
# CI builds treat warnings as errors.
EXTRA_ARGS=()
[ -n "${CI:-}" ] && EXTRA_ARGS+=(-DVANTREL_WERROR=ON)
# Quiet when configure succeeds; its whole output when it fails.
# shellcheck disable=SC2086  # CMAKE_ARGS is a list of words
if ! log=$(cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DVANTREL_TESTS=ON \
    "${EXTRA_ARGS[@]}" ${CMAKE_ARGS:-} 2>&1); then
    printf '%s\n' "$log" >&2
    echo "setup: configuring $BUILD_DIR failed" >&2
    exit 1
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
