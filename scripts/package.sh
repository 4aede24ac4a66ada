#!/usr/bin/env bash
# Builds the game alone (Release, no tests) in build-package/ and packs it as a .deb there:
# build-package/vantrel_VERSION_ARCH.deb, installing to /usr (the binary, its data, the menu entry and
# icons, the AppStream file, the manual page and the licence). Install it with `apt install ./FILE.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build-package}
# The game's build packages, and dpkg-shlibdeps (dpkg-dev) for the package's dependencies.
BUILD_DIR=$BUILD_DIR BUILD_TYPE=Release VANTREL_PACKAGES="dpkg-dev" scripts/setup.sh --game-only
cd "$BUILD_DIR"
cpack -G DEB
ls -1 "$PWD"/vantrel_*.deb
