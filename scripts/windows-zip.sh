#!/usr/bin/env bash
# The Windows release: cross-builds dorvex-cli.exe (static, no DLLs beside it) and packs it with
# the README and the Windows notes into build/windows/dorvex-<version>-win64.zip.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh build windows
out=build/windows
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DDORVEX_WERROR=ON >/dev/null
cmake --build "$out" --target dorvex-cli -j 2
version=$(sed -n 's/^project(dorvex VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=dorvex-$version-win64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
x86_64-w64-mingw32-strip -o "$stage/$name/dorvex-cli.exe" "$out/src/cli/dorvex-cli.exe"
# Windows readers expect CR LF line ends in text files.
sed 's/$/\r/' README.md >"$stage/$name/README.txt"
sed 's/$/\r/' docs/windows.md >"$stage/$name/WINDOWS.txt"
rm -f "$out/$name.zip"
(cd "$stage" && zip -q -r "$OLDPWD/$out/$name.zip" "$name")
echo "$out/$name.zip"
