#!/usr/bin/env bash
# The browser tests (tests/web/, Node's test runner driving chromium) against the site scripts/web.sh
# built (VANTREL_SITE, default build-web/site) and the native binary of the same commit
# (VANTREL_BINARY, default build/vantrel). Without chromium, the site or Node's modules they skip with
# one line (status 77), except in CI, where they must run.
# Usage: web_test.sh SOURCE_DIR [BINARY]
set -euo pipefail
source=$(realpath "$1")
[ -n "${2:-}" ] && export VANTREL_BINARY=${VANTREL_BINARY:-$(realpath "$2")}
cd "$source/tests/web"
skip() {
    if [ -n "${CI:-}" ]; then
        echo "web_test: $*" >&2
        exit 1
    fi
    echo "web tests skipped: $*"
    exit 77
}
command -v node >/dev/null || skip "no node"
if [ ! -d node_modules/puppeteer-core ]; then
    command -v npm >/dev/null || skip "no npm to install puppeteer-core"
    npm ci --no-audit --no-fund --loglevel=error >/dev/null || skip "npm ci failed in tests/web"
fi
why=$(node --input-type=module -e \
    "import {missingPrerequisite} from './harness.mjs'; process.stdout.write(missingPrerequisite() ?? '')")
[ -z "$why" ] || skip "$why"
# One browser at a time: software GL is heavy on a shared machine.
exec node --test --test-concurrency=1 .
