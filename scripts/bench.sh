#!/usr/bin/env bash
# Builds and runs the benchmarks (Release).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release CMAKE_ARGS="-DVANTREL_BENCH=ON" scripts/setup.sh
for b in build-bench/bench/*; do [ -x "$b" ] && [ -f "$b" ] && "$b" "$@"; done
