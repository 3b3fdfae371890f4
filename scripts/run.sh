#!/usr/bin/env bash
# Builds the program and runs it. With no arguments it opens the window (dorvex); on a machine
# without a display it says so and runs an error-rate scan of a virtual CD-R on the command line
# instead. With arguments they go to dorvex-cli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Only what building and running needs: the tests' tools come with scripts/test.sh.
bash "$root/scripts/install-deps.sh" build window
dir=$root/build/run
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVEX_TESTS=OFF \
  -DDORVEX_BENCH=OFF >/dev/null
build() { cmake --build "$dir" --target "$@" -j "$(nproc)" >/dev/null; }

if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    build dorvex
    exec "$dir/src/ui/main/dorvex"
  fi
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are not set): running the command line's" \
    "scan of a virtual CD-R instead." >&2
  build dorvex-cli
  exec "$dir/src/cli/dorvex-cli" --virtual-drive cd-r scan bler
fi
build dorvex-cli
exec "$dir/src/cli/dorvex-cli" "$@"
