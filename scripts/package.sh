#!/usr/bin/env bash
# Builds the Debian package of Dorvex: scripts/package.sh [BUILD_DIR] (default build/package).
# Prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/package}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target dorvex dorvex-cli dorvex-vdrive dorvex-icons \
  dorvex-man dorvex-changelog >&2
(cd "$dir" && cpack -G DEB >&2)
ls "$dir"/dorvex_*.deb
