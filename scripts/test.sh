#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite. CTEST_ARGS adds arguments to ctest's (e.g. -LE once).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
"$BUILD_DIR/vantrel" check-assets assets
# shellcheck disable=SC2086  # CTEST_ARGS is a list of words
ctest --test-dir "$BUILD_DIR" --output-on-failure --no-tests=error -j "$(nproc)" ${CTEST_ARGS:-}
