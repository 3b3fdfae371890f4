#!/usr/bin/env bash
# Pictures of the disc information and drive information dialogs for docs/images, drawn on
# virtual drives under a virtual X server (Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DDORVEX_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target dialog_screenshots -j "$(nproc)"
mkdir -p docs/images
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/release/tests/ui_dialogs/dialog_screenshots docs/images
