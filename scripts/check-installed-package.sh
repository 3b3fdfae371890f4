#!/usr/bin/env bash
# Installs a Debian package of Dorvex on this machine (dpkg -i, then the dependencies it lacks
# through apt-get), runs the installed programs, and removes the package again (dpkg -r, then
# --purge for dpkg's record) so the machine is left as it was:
# scripts/check-installed-package.sh DEB.
# Needs root or sudo without a password; a machine where a dorvex package is installed already
# keeps it, and the check is skipped.
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "install check skipped: it needs root or sudo without a password" >&2
    exit 0
  fi
  sudo=(sudo -n)
fi
if dpkg-query -W -f='${Status}' dorvex 2>/dev/null | grep -q "ok installed"; then
  echo "install check skipped: a dorvex package is installed on this machine already" >&2
  exit 0
fi

work=$(mktemp -d)
installed=0
finish() {
  if [ $installed -eq 1 ]; then "${sudo[@]}" dpkg --purge dorvex >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap finish EXIT

# dpkg takes no turn while another apt or dpkg runs: wait for it (up to 5 minutes).
installed=1
for attempt in $(seq 60); do
  if "${sudo[@]}" dpkg -i "$deb" >"$work/dpkg.log" 2>&1; then break; fi
  grep -q "lock" "$work/dpkg.log" || break  # a dependency is missing: apt-get brings it
  [ "$attempt" -lt 60 ] || { cat "$work/dpkg.log" >&2; exit 1; }
  sleep 5
done
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -f -y -q --no-install-recommends \
  -o DPkg::Lock::Timeout=300 >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
dpkg-query -W -f='${Status}' dorvex | grep -q "install ok installed" ||
  { echo "dorvex did not install:" >&2; cat "$work/dpkg.log" "$work/apt.log" >&2; exit 1; }

# The installed command line scans a virtual CD-R; its journal goes to the scratch folder.
status=0
XDG_STATE_HOME=$work /usr/bin/dorvex-cli --virtual-drive cd-r scan bler >"$work/scan.txt" \
  2>"$work/scan.err" || status=$?
if [ $status -ne 0 ] || ! grep -q '^C1 Max= [0-9]* , Average= [0-9.]* , Total= [0-9]*$' \
  "$work/scan.txt" || ! grep -q '^C2 Max= ' "$work/scan.txt" ||
  [ "$(tail -n 1 "$work/scan.txt")" != "Done." ]; then
  echo "the installed dorvex-cli's scan failed (exit $status):" >&2
  tail -n 8 "$work/scan.txt" "$work/scan.err" >&2
  exit 1
fi

# The installed window tells its version without a display.
shown=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/dorvex --version)
[ "$shown" = "Dorvex $version" ] ||
  { echo "/usr/bin/dorvex --version: '$shown', the package is $version" >&2; exit 1; }

# The installed window on a desktop of its own, worked with the mouse and keys.
bash "$(dirname "$0")/desktop-check.sh" /usr/bin/dorvex

"${sudo[@]}" dpkg -r dorvex >/dev/null
installed=0
[ ! -e /usr/bin/dorvex-cli ] || { echo "dpkg -r left /usr/bin/dorvex-cli" >&2; exit 1; }
# Its last record too (dpkg keeps one for a package with a removal script until a purge).
"${sudo[@]}" dpkg --purge dorvex >/dev/null
echo "installed package ok: dorvex $version scanned a virtual CD-R and was removed again"
