#!/bin/sh
# Runs a test program with DORVEX_FULL_DIR set to a small tmpfs of its own (64 KiB), where the
# machine lets an unprivileged user namespace mount one; otherwise runs it without.
dir=$(mktemp -d)
trap 'rmdir "$dir"' EXIT
if unshare -rm sh -c 'mount -t tmpfs -o size=64k dorvex "$0"' "$dir" 2>/dev/null; then
  unshare -rm sh -c 'mount -t tmpfs -o size=64k dorvex "$0" && DORVEX_FULL_DIR="$0" "$@"' \
    "$dir" "$@"
else
  "$@"
fi
