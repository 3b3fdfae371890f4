#!/usr/bin/env bash
# Builds everything and runs every test: once as built for use, once under AddressSanitizer
# and UndefinedBehaviorSanitizer. Warnings are errors in both.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
run() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDORVEX_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run build/sanitize -DCMAKE_BUILD_TYPE=Debug -DDORVEX_SANITIZE=ON -DDORVEX_BENCH=OFF

# The drive-answer fuzzer (clang's libFuzzer): its saved corpus, then a short seeded run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DDORVEX_FUZZ=ON -DDORVEX_SANITIZE=ON \
  -DDORVEX_TESTS=OFF -DDORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz --target answers_fuzzer -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/answers/* "$work"/
build/fuzz/fuzz/answers_fuzzer -seed=1 -runs=100000 -max_len=4096 -timeout=10 "$work" 2>&1 | tail -n 2
