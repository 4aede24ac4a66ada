#!/usr/bin/env bash
# A long soak in the release build: 10,000 swaps chosen with the move finder on each of levels 1, 27 and 55,
# with resident memory after 1,000 swaps and at the end. Exits 1 when memory grew by more than 2 MB (in a
# level, or over the whole run). Arguments: [--allow KB] [swaps] [level...] (CI: --allow 1024 2000 1 27)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release CMAKE_ARGS="-DVANTREL_BENCH=ON" scripts/setup.sh >/dev/null
exec build-bench/bench/soak "$@"
