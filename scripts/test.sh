#!/usr/bin/env bash
# Builds everything and runs every test: once as built for use, once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all

jobs=$(nproc)
run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDORVEX_WERROR=ON "$@" >/dev/null
  # How long the build took, and its CPU time (which does not depend on the machine's load).
  local TIMEFORMAT="$dir: built in %R s wall, %U s user + %S s system CPU"
  time cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# Line tables only (-g1): stack traces still name files and lines, and the builds compile a good
# part faster than with full debug information.
run build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
# The Debian package from the release build: its files, dependencies and desktop entry.
rm -f build/release/dorvex_*.deb
(cd build/release && cpack -G DEB >/dev/null)
bash scripts/check-package.sh build/release/dorvex_*.deb
# The Windows command line, cross-built and run under Wine against the release build's preload
# library, through both Windows transports.
bash scripts/windows-test.sh build/release
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" -DDORVEX_SANITIZE=ON \
  -DDORVEX_BENCH=OFF

# The fuzz targets (clang's libFuzzer): each one's saved corpus, then a short seeded run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DDORVEX_FUZZ=ON -DDORVEX_SANITIZE=ON \
  -DDORVEX_TESTS=OFF -DDORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
TIMEFORMAT="build/fuzz: built in %R s wall, %U s user + %S s system CPU"
time cmake --build build/fuzz --target answers_fuzzer profile_fuzzer range_fuzzer ioctl_fuzzer \
  -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzz() {
  local target=$1 corpus=$2 runs=$3
  mkdir -p "$work/$corpus"
  cp fuzz/corpus/"$corpus"/* "$work/$corpus"/
  echo "$target:"
  build/fuzz/fuzz/"$target" -seed=1 -runs="$runs" -max_len=4096 -timeout=10 "$work/$corpus" \
    2>&1 | tail -n 2
}
fuzz answers_fuzzer answers 100000
fuzz profile_fuzzer profile 20000
fuzz range_fuzzer range 200000
fuzz ioctl_fuzzer ioctl 20000
