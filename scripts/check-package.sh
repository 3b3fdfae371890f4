#!/usr/bin/env bash
# Checks a Debian package of Dorvex: scripts/check-package.sh DEB.
# The files it installs, its dependencies, its desktop entry, metainfo, icons and manual pages
# (with the standard validators and lintian); then it installs the package on this machine, runs
# the installed programs and removes the package again. Needs root, or sudo without a password,
# for the install; without either that step is skipped with a note.
set -euo pipefail
deb=$(realpath "$1")
cd "$(dirname "$0")/.."
version=$(dpkg-deb -f "$deb" Version)
sizes=(16 32 48 64 128 256)

contents=$(dpkg-deb -c "$deb")
expected=(./usr/bin/dorvex ./usr/bin/dorvex-cli ./usr/lib/dorvex/libdorvex-vdrive.so
  ./usr/share/applications/dorvex.desktop ./usr/share/icons/hicolor/scalable/apps/dorvex.svg
  ./usr/share/metainfo/org.dorvex.Dorvex.metainfo.xml
  ./usr/share/man/man1/dorvex-cli.1.gz ./usr/share/man/man1/dorvex.1.gz
  ./usr/share/doc/dorvex/copyright ./usr/share/doc/dorvex/changelog.gz
  ./usr/share/doc/dorvex/linux-permissions.md ./usr/share/doc/dorvex/60-dorvex-optical.rules)
for n in "${sizes[@]}"; do expected+=("./usr/share/icons/hicolor/${n}x${n}/apps/dorvex.png"); done
for f in "${expected[@]}"; do
  grep -q " $f\$" <<<"$contents" || { echo "missing in $deb: $f" >&2; exit 1; }
done
if grep -v " ./usr/" <<<"$contents" | grep -qv " ./\$"; then
  echo "files outside /usr in $deb" >&2
  exit 1
fi
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "no Qt dependency" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q fonts-dejavu-core ||
  { echo "no dependency on the report image's font" >&2; exit 1; }

# The files as installed.
tree=$(mktemp -d)
cleanup() { rm -rf "$tree"; }
trap cleanup EXIT
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/dorvex.desktop"
metainfo=$tree/usr/share/metainfo/org.dorvex.Dorvex.metainfo.xml
appstreamcli validate --no-net "$metainfo"
grep -q "<release version=\"$version\"" "$metainfo" ||
  { echo "the metainfo names no release $version" >&2; exit 1; }
screenshot=$(sed -n 's:.*<image>.*/\([^/<]*\)</image>.*:\1:p' "$metainfo")
[ -f "docs/images/$screenshot" ] ||
  { echo "the metainfo's screenshot $screenshot is not in docs/images" >&2; exit 1; }
for n in "${sizes[@]}"; do
  # A PNG's width and height: big-endian at bytes 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$tree/usr/share/icons/hicolor/${n}x${n}/apps/dorvex.png" |
    awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
  [ "$w $h" = "$n $n" ] || { echo "the ${n}x${n} icon is ${w}x${h}" >&2; exit 1; }
done
for page in dorvex-cli dorvex; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l \
    "$tree/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page.1: $warnings" >&2; exit 1; }
  lexgrog "$tree/usr/share/man/man1/$page.1.gz" >/dev/null
done

# lintian: errors and warnings fail. The tags left out, and why, are in docs/packaging.md.
lintian --fail-on error,warning --suppress-tags-from-file packaging/lintian-suppressed-tags \
  "$deb"

bash scripts/check-installed-package.sh "$deb"
echo "package ok: $deb"
