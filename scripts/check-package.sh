#!/usr/bin/env bash
# Checks a Debian package of Dorvex: the files it installs and its desktop entry.
set -euo pipefail
deb=$1
contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/dorvex ./usr/bin/dorvex-cli ./usr/lib/dorvex/libdorvex-vdrive.so \
  ./usr/share/applications/dorvex.desktop ./usr/share/icons/hicolor/scalable/apps/dorvex.svg \
  ./usr/share/doc/dorvex/linux-permissions.md ./usr/share/doc/dorvex/60-dorvex-optical.rules; do
  grep -q " $f\$" <<<"$contents" || { echo "missing in $deb: $f" >&2; exit 1; }
done
if grep -v " ./usr/" <<<"$contents" | grep -qv " ./\$"; then
  echo "files outside /usr in $deb" >&2
  exit 1
fi
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "no Qt dependency" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q fonts-dejavu-core ||
  { echo "no dependency on the report image's font" >&2; exit 1; }
desktop-file-validate packaging/dorvex.desktop
echo "package ok: $deb"
