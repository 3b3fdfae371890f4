#!/usr/bin/env bash
# The Windows command line under Wine, against the virtual drives of the preload library.
#
# Cross-builds dorvex-cli.exe and the tests' ASPI manager (wnaspi32.dll), makes a Wine prefix
# whose drive D: is a CD-ROM with /dev/sr0 as its device, and runs the Windows program through
# SPTI and through ASPI with the library preloaded in every Wine process: its list, disc-info
# and drive-info must equal the Linux build's through /dev/sr0 (apart from line ends and the
# rows only Windows fills differently), and whole error-rate scans must reach the same totals.
#
# usage: scripts/windows-test.sh [LINUX_BUILD_DIR]   (default build/release; it must hold
#        dorvex-cli and the preload library)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
linux=$(cd "${1:-build/release}" && pwd)
linux_cli=$linux/src/cli/dorvex-cli
library=$linux/src/virtual/preload/libdorvex-vdrive.so
windows=$root/build/windows
started=$(date +%s)

for f in "$linux_cli" "$library"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "windows-test: $f is missing: build $linux first" >&2; exit 1; }
done

cmake -S . -B "$windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDORVEX_WERROR=ON -DDORVEX_UNITY=ON >/dev/null
TIMEFORMAT="build/windows: built in %R s wall, %U s user + %S s system CPU"
time cmake --build "$windows" --target dorvex-cli aspi-provider -j 2
exe=$windows/src/cli/dorvex-cli.exe
aspi_dir=$windows/aspi
mkdir -p "$aspi_dir"
cp "$exe" "$windows/tests/windows/wnaspi32.dll" "$aspi_dir/"

# A prefix of our own, made once; no display is needed for a console program.
export WINEPREFIX=$windows/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
fi
# Drive D: a CD-ROM: its root is an empty folder, its device /dev/sr0 (the "d::" link).
mkdir -p "$WINEPREFIX/drive_d"
ln -sfn ../drive_d "$WINEPREFIX/dosdevices/d:"
ln -sfn /dev/sr0 "$WINEPREFIX/dosdevices/d::"
wine reg add 'HKLM\Software\Wine\Drives' /v d: /d cdrom /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w

work=$(mktemp -d)
[ -z "${DORVEX_KEEP_WORK:-}" ] || echo "windows-test: outputs kept in $work"
trap 'wineserver -k 2>/dev/null || true; [ -n "${DORVEX_KEEP_WORK:-}" ] || rm -rf "$work"' EXIT

# The library goes into every Wine process. The drives live in each process on its own: the
# server only opens /dev/sr0 for the program and hands it the descriptor, which becomes the
# program's own virtual drive of its DORVEX_VDRIVE. So one server serves every run.
export LD_PRELOAD=$library
DORVEX_VDRIVE="/dev/sr0=cd-r" wineserver -p
DORVEX_VDRIVE="/dev/sr0=cd-r" wine cmd /c exit >/dev/null 2>&1

# The journals of the scans go to the work folder (under Wine: .local\state below the current
# folder, as Wine passes no HOME).
export XDG_STATE_HOME=$work/state
linux_run() { DORVEX_VDRIVE="/dev/sr0=$profile" "$linux_cli" --transport sr "$@"; }
windows_run() {
  local transport=$1
  shift
  cd "$work"
  if [ "$transport" = aspi ]; then
    DORVEX_VDRIVE="/dev/sr0=$profile" WINEDLLOVERRIDES="$WINEDLLOVERRIDES;wnaspi32=n" \
      wine "$aspi_dir/dorvex-cli.exe" --transport aspi "$@"
  else
    DORVEX_VDRIVE="/dev/sr0=$profile" wine "$exe" --transport spti "$@"
  fi | tr -d '\r'
  cd "$root"
}

# The rows that differ by nature: the drive's address and name in the list ("sr0", "D:", none
# under ASPI) and the transport's name, each checked to be the one expected; the bus type
# (Wine answers the storage property without one) and the burst rate, which the program times
# on the host's clock.
normalize() {
  local root=$1 driver=$2
  sed -E -e "s/^ *[0-9]+-[0-9]+-[0-9]+-[0-9]+ $root/ADDRESS ROOT /" \
         -e "s/^Driver : $driver\$/Driver : TRANSPORT/" \
         -e '/^Bus Type\t/d' -e '/^Burst Rate\t/d'
}
root_of() { case $1 in spti) echo 'D:  ' ;; aspi) echo '    ' ;; esac; }

failures=0
compare() {
  local what=$1 expected=$2 got=$3
  if [ -s "$expected" ] && diff -u "$expected" "$got" >"$work/diff"; then
    echo "  $what: same"
  else
    echo "  $what: DIFFERENT" >&2
    cat "$work/diff" >&2 || true
    failures=$((failures + 1))
  fi
}

for profile in cd-r dvd+r-dl dvd-rom:cd-rw dvd-ram; do
  echo "$profile:"
  linux_run list disc-info drive-info | normalize 'sr0 ' SR >"$work/linux"
  for transport in spti aspi; do
    windows_run "$transport" list disc-info drive-info |
      normalize "$(root_of $transport)" "${transport^^}" >"$work/$transport"
    compare "$transport list, disc-info, drive-info" "$work/linux" "$work/$transport"
  done
done

# Whole error-rate scans of a CD and a DVD (recorded short, so that they take seconds): the
# summary lines (maxima, averages, totals, sample count) and the verdict.
for profile in "$root/tests/windows/cd-r-short.json" "$root/tests/windows/dvd-r-short.json"; do
  echo "$(basename "$profile") scan bler:"
  linux_run scan bler 2>/dev/null >"$work/linux"
  for transport in spti aspi; do
    windows_run "$transport" scan bler 2>/dev/null >"$work/$transport"
    compare "$transport totals" "$work/linux" "$work/$transport"
  done
done

echo "windows-test: $(($(date +%s) - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "windows-test: $failures comparison(s) differ" >&2
  exit 1
fi
