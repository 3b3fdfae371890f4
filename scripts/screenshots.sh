#!/usr/bin/env bash
# Pictures of the window and its dialogs for the docs, taken under a virtual X server (Xvfb) so
# they can be made again on any machine: docs/images/window-bler.png (after an error-rate scan
# of a virtual DVD+R DL) with its report image report-dvd.png, window-bler-cd.png (after a scan
# of a CD-R with an unreadable stretch) with report-cd.png, window-overlay.png (that scan with
# the saved scan of the same kind of disc when new overlaid), docs/images/window-performance.png
# (after a transfer-rate and seek test), and the disc information and drive information
# dialogs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" build window test
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/release" --target dorvex dorvex-cli dialog_screenshots -j "$(nproc)" \
  >/dev/null
mkdir -p "$root/docs/images"

# Settings of their own, so the pictures do not depend on the user's choices.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
shoot() {
  local file=$1
  shift
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" \
    timeout 300 xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96" \
    "$root/build/release/src/ui/main/dorvex" --screenshot "$root/docs/images/$file" "$@"
  echo "docs/images/$file"
}
shoot window-bler.png --virtual-drive dvd+r-dl --page 0 --start \
  --report "$root/docs/images/report-dvd.png"
shoot window-bler-cd.png --virtual-drive "$root/scripts/worn-cd-r.json" --page 0 --start \
  --report "$root/docs/images/report-cd.png"
"$root/build/release/src/cli/dorvex-cli" --virtual-drive "$root/scripts/new-cd-r.json" scan bler \
  --csv "$home/new-cd-r.csv" >/dev/null 2>&1
shoot window-overlay.png --virtual-drive "$root/scripts/worn-cd-r.json" --page 0 --start \
  --overlay "$home/new-cd-r.csv"
shoot window-performance.png --virtual-drive cd-r --page 2 --start

# The disc information and drive information dialogs.
QT_QPA_PLATFORM=xcb HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home" \
  timeout 300 xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96" \
  "$root/build/release/tests/ui_dialogs/dialog_screenshots" "$root/docs/images"
