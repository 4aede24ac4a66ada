#!/usr/bin/env bash
# Runs clang-tidy with the repo's .clang-tidy over the sources (advisory: not part of CI).
# Arguments: paths or regular expressions of files to check (default: app, Classes, engine, bench, tests).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/compile_commands.json" ] || scripts/setup.sh
files=("$@")
[ ${#files[@]} -gt 0 ] || files=("$PWD/(app|Classes|engine|bench|tests)/.*\.cpp$")
# One line per finding, without colours, none from system headers.
run-clang-tidy -quiet -p "$BUILD_DIR" -j "$(nproc)" "${files[@]}" 2>/dev/null |
    sed -E 's/\x1b\[[0-9;]*m//g' | grep -E '^/.*: (warning|error):' | grep -v '^/usr/' | sort -u
