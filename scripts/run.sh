#!/usr/bin/env bash
# Builds the program and runs dorvex-cli with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" --target dorvex-cli -j "$(nproc)" >/dev/null
exec "$root/build/release/src/cli/dorvex-cli" "$@"
