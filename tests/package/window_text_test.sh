#!/usr/bin/env bash
# window_text_test.sh DORVEX VERSION MAN_FOLDER: --version and --help of the window print, end
# with 0 and open no window (no display is reachable while they run); dorvex.1 describes every
# option the help lists.
set -euo pipefail
dorvex=$1 version=$2 man=$3
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$dorvex" "$@"; }

out=$(run --version)
[ "$out" = "Dorvex $version" ] || { echo "--version printed '$out', not 'Dorvex $version'" >&2; exit 1; }
[ "$(run -v)" = "$out" ] || { echo "-v differs from --version" >&2; exit 1; }

help=$(run --help)
for option in --help --version --virtual-drive --pace --page --start --screenshot; do
  grep -q -- "$option" <<<"$help" || { echo "--help does not name $option" >&2; exit 1; }
done
# The page writes a hyphen as \-; Qt's own --help-all is not ours to describe.
page=$(sed 's/\\-/-/g' "$man/dorvex.1")
for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u | grep -vx -- --help-all); do
  grep -qF -- "$option" <<<"$page" || { echo "dorvex.1 does not describe $option" >&2; exit 1; }
done
echo "window text ok"
