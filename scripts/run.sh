#!/usr/bin/env bash
# Builds the program and runs it. With no arguments it opens the window (dorvex); on a machine
# without a display it says so and runs an error-rate scan of a virtual CD-R on the command line
# instead. With arguments they go to dorvex-cli.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build() { cmake --build "$root/build/release" --target "$@" -j "$(nproc)" >/dev/null; }

if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    build dorvex
    exec "$root/build/release/src/ui/main/dorvex"
  fi
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are not set): running the command line's" \
    "scan of a virtual CD-R instead." >&2
  build dorvex-cli
  exec "$root/build/release/src/cli/dorvex-cli" --virtual-drive cd-r scan bler
fi
build dorvex-cli
exec "$root/build/release/src/cli/dorvex-cli" "$@"
