#!/usr/bin/env bash
# window_text_test.sh DORVEX VERSION: --version and --help of the window print, end with 0 and
# open no window (no display is reachable while they run).
set -euo pipefail
dorvex=$1 version=$2
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$dorvex" "$@"; }

out=$(run --version)
[ "$out" = "Dorvex $version" ] || { echo "--version printed '$out', not 'Dorvex $version'" >&2; exit 1; }
[ "$(run -v)" = "$out" ] || { echo "-v differs from --version" >&2; exit 1; }

help=$(run --help)
for option in --help --version --virtual-drive --pace --page --start --screenshot; do
  grep -q -- "$option" <<<"$help" || { echo "--help does not name $option" >&2; exit 1; }
done
echo "window text ok"
