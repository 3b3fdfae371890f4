#!/usr/bin/env bash
# Starts the window the way a user does, on a desktop of its own (Xvfb with the openbox window
# manager, 1366x768), and works it with the mouse and keys through xdotool:
#   scripts/desktop-check.sh PROGRAM [SCREENSHOT-FOLDER]
# On a machine without drives the no-drive offer comes first: Enter takes it; the window must
# fit the screen; a right click on a chart opens the chart's menu; F5 starts a scan, which
# journals its samples; Esc stops it; Ctrl+Q quits. Screenshots of each step go to the folder
# when one is given.
set -euo pipefail
program=$1
shots=${2:-}
work=$(mktemp -d)
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "desktop check: $*" >&2
  [ ! -s "$work/program.log" ] || tail -n 20 "$work/program.log" >&2
  exit 1
}

if compgen -G "/dev/sg*" >/dev/null || compgen -G "/dev/sr*" >/dev/null; then
  echo "desktop check skipped: this machine has drives, so the no-drive offer would not come"
  exit 0
fi

# A display number nobody uses.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
  display=$((display + 1))
done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
sleep 1

# A user of their own: settings and journals in the scratch folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
unset QT_QPA_PLATFORM
# Virtual time at the pace of real time, so the scan is still running when Esc comes.
"$program" --pace 1 >"$work/program.log" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# Screenshots need ImageMagick's import; the check itself does not.
shot() { [ -z "$shots" ] || import -window root "$shots/desktop-$1.png"; }
[ -z "$shots" ] || mkdir -p "$shots"
window_count() { xdotool search --onlyvisible --class dorvex 2>/dev/null | wc -l; }
# The first visible window whose title matches, waiting up to $2 seconds (windows come and go
# while the program starts: a search that meets a closing one is tried again).
wait_window() {
  local id
  for _ in $(seq $(($2 * 10))); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -z "$id" ] || { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

offer=$(wait_window "No Drive Detected!" 30) ||
  fail "the no-drive offer did not come"
shot 1-offer
xdotool windowactivate --sync "$offer" key Return

main=$(wait_window "^Dorvex v" 60) ||
  fail "the window did not open after the offer"
xdotool windowactivate --sync "$main"
sleep 2
# The whole window, frame and status bar included, on the screen (xwininfo: the client's
# absolute place, and its offset in the window manager's frame).
info=$(xwininfo -id "$main")
field() { awk -F: -v f="$1" '$1 ~ f { gsub(/ /, "", $2); print $2 }' <<<"$info"; }
X=$(field "Absolute upper-left X") Y=$(field "Absolute upper-left Y")
WIDTH=$(field "Width") HEIGHT=$(field "Height")
left=$((X - $(field "Relative upper-left X"))) top=$((Y - $(field "Relative upper-left Y")))
echo "window: ${WIDTH}x${HEIGHT} at ${X},${Y}, its frame from ${left},${top}"
[ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((X + WIDTH)) -le 1366 ] &&
  [ $((Y + HEIGHT)) -le 768 ] || fail "the window (${WIDTH}x${HEIGHT} at ${X},${Y}) does not fit 1366x768"
shot 2-window

# A right click in the upper chart opens its menu (one more window of the program); Esc closes it.
before=$(window_count)
xdotool mousemove --sync $((X + WIDTH / 3)) $((Y + HEIGHT / 3)) click 3
sleep 1
[ "$(window_count)" -gt "$before" ] || fail "a right click on the chart opened no menu"
shot 3-chart-menu
xdotool key Escape
sleep 0.5
[ "$(window_count)" -eq "$before" ] || fail "Esc did not close the chart's menu"

# F5 scans the disc: its samples go to a journal as they come.
xdotool windowactivate --sync "$main" key F5
for _ in $(seq 100); do compgen -G "$XDG_STATE_HOME/dorvex/*.journal" >/dev/null && break; sleep 0.1; done
journal=$(compgen -G "$XDG_STATE_HOME/dorvex/*.journal" | head -n 1) || fail "F5 started no scan"
# Samples arrive once the drive has spun up (the journal grows past its header).
for _ in $(seq 600); do [ "$(stat -c %s "$journal")" -gt 1024 ] && break; sleep 0.1; done
size=$(stat -c %s "$journal")
[ "$size" -gt 1024 ] || fail "the scan journalled no samples within a minute"
shot 4-scanning
# Esc stops it: the journal grows no more.
xdotool key Escape
sleep 2
stopped=$( [ -e "$journal" ] && stat -c %s "$journal" || echo gone)
sleep 2
now=$( [ -e "$journal" ] && stat -c %s "$journal" || echo gone)
[ "$stopped" = "$now" ] || fail "Esc did not stop the scan (its journal still grows)"
echo "scan: journal reached $size bytes before Esc; stopped"
shot 5-stopped

xdotool key ctrl+q
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then fail "Ctrl+Q did not close the window"; fi
wait "$program_pid" || fail "the program ended with status $?"
echo "desktop check ok: offer, window on a 1366x768 screen, chart menu, F5 scan, Esc, Ctrl+Q"
