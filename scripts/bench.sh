#!/usr/bin/env bash
# Builds and runs the benchmarks (Release); arguments go to every benchmark program. Then the web build's
# budgets in chromium, where it and the site (scripts/web.sh) are.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=build-bench BUILD_TYPE=Release CMAKE_ARGS="-DVANTREL_BENCH=ON" scripts/setup.sh
# Only the benchmark programs: the folder also holds CMake's files and the soak (scripts/soak.sh).
for b in build-bench/bench/bench_*; do
    if [ -x "$b" ] && [ -f "$b" ]; then
        "$b" "$@"
    fi
done
if command -v node >/dev/null; then
    (cd tests/web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund --loglevel=error; } &&
        node bench.mjs) || echo "bench: the web bench did not run (see above)"
fi
