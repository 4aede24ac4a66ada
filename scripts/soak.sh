#!/usr/bin/env bash
# A long soak in the release build: 10,000 swaps chosen with the move finder on each of levels 1, 27 and 55,
# with resident memory after 1,000 swaps and at the end. Exits 1 when memory grew by more than 2 MB.
# Arguments: [swaps] [level...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release CMAKE_ARGS="-DVANTREL_BENCH=ON" scripts/setup.sh >/dev/null
exec build-bench/bench/soak "$@"
