#!/usr/bin/env bash
# manual_pages_test.sh DORVEX_CLI MAN_FOLDER: the manual pages format without warnings, and
# dorvex-cli.1 names every command and every option that dorvex-cli's help lists.
set -euo pipefail
cli=$1 man=$2
missing=0

for page in "$man"/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$page: $warnings" >&2; missing=1; }
  lexgrog "$page" >/dev/null || { echo "$page: no NAME section whatis can read" >&2; missing=1; }
done

# The page writes a hyphen as \-; compare against its text with them plain.
text=$(sed 's/\\-/-/g' "$man/dorvex-cli.1")
# Subcommands and options of one command's help.
check() {
  local help subcommands name option
  help=$("$cli" "$@" --help)
  subcommands=$(sed -n '/^Subcommands:/,$p' <<<"$help" | awk 'NR > 1 && NF { print $1 }')
  for name in $subcommands; do
    check "$@" "$name"
  done
  for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    if ! grep -qF -- "$option" <<<"$text"; then
      echo "dorvex-cli.1 does not describe $option of '${*:-dorvex-cli}'" >&2
      missing=1
    fi
  done
  # A command of its own (not a group such as scan) has an entry of its own.
  if [ $# -gt 0 ] && [ -z "$subcommands" ] && ! grep -qE "^\.B[I]? \"?$*( |\"|$)" <<<"$text"; then
    echo "dorvex-cli.1 has no entry for the command '$*'" >&2
    missing=1
  fi
}
check
exit $missing
