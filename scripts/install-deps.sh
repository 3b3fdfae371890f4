#!/usr/bin/env bash
# Installs the Debian packages for the purposes named (the lists in scripts/packages/):
#   scripts/install-deps.sh build window        # what building and running the program needs
#   scripts/install-deps.sh all                 # and the tests, the package checks, Windows
# Idempotent: returns at once when everything is already installed.
set -euo pipefail
lists="$(cd "$(dirname "$0")" && pwd)/packages"
purposes=("$@")
[ ${#purposes[@]} -gt 0 ] || { echo "usage: install-deps.sh PURPOSE... (or all)" >&2; exit 2; }
[ "${purposes[*]}" != all ] || purposes=(build window test package windows)

packages=()
for purpose in "${purposes[@]}"; do
  [ -f "$lists/$purpose" ] || { echo "install-deps.sh: no package list '$purpose'" >&2; exit 2; }
  read -r -a words <<<"$(sed 's/#.*//' "$lists/$purpose" | tr '\n' ' ')"
  packages+=("${words[@]}")
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q >/dev/null
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
