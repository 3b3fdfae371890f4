#!/usr/bin/env bash
# Builds everything and runs every test: once as built for use (with the Debian package and the
# Windows command line under Wine), once under AddressSanitizer and UndefinedBehaviorSanitizer,
# the threaded ones under ThreadSanitizer, and the fuzz targets over their saved corpora.
# Warnings are errors. Ends with a table of each stage's wall and CPU time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh all

jobs=$(nproc)
# Many tests wait (on child processes, paced clocks, timers) rather than compute: running more
# of them than there are processors finishes sooner.
test_jobs=$((jobs * 3))

# Each stage's wall time, and the CPU time of the programs it ran (bash's `times` for the
# children, which does not depend on the machine's load).
stages=()
clock=$(mktemp)
trap 'rm -f "$clock"' EXIT
# What `times` wrote (it must run in this shell: a subshell starts from zero).
children_cpu() {
  awk 'NR == 2 { for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] }
                 print n }' "$clock"
}
elapsed() { awk -v a="$EPOCHREALTIME" -v b="$1" 'BEGIN { print a - b }'; }
stage() {
  local name=$1 start=$EPOCHREALTIME cpu
  shift
  times >"$clock"
  cpu=$(children_cpu)
  "$@"
  times >"$clock"
  stages+=("$(awk -v n="$name" -v w="$(elapsed "$start")" -v c0="$cpu" -v c1="$(children_cpu)" \
    'BEGIN { printf "%-26s %8.0f %8.0f", n, w, c1 - c0 }')")
}
started=$EPOCHREALTIME

# Whole-tree builds compile each target's sources in batches (DORVEX_UNITY); line tables only
# (-g1): stack traces still name files and lines.
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DDORVEX_WERROR=ON -DDORVEX_UNITY=ON "$@" >/dev/null
}
build() { cmake --build "$1" -j "$jobs"; }
run_tests() { ctest --test-dir "$1" --output-on-failure -j "$test_jobs"; }

configure build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
stage "release: build" build build/release
stage "release: tests" run_tests build/release

# The Debian package from the release build: its files, dependencies and desktop entry.
package() {
  rm -f build/release/dorvex_*.deb
  (cd build/release && cpack -G DEB >/dev/null)
  bash scripts/check-package.sh build/release/dorvex_*.deb
}
stage "package: build and check" package

# The Windows command line, cross-built and run under Wine against the release build's preload
# library, through both Windows transports.
stage "windows: build and Wine" bash scripts/windows-test.sh build/release

configure build/sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1" \
  -DDORVEX_SANITIZE=ON -DDORVEX_BENCH=OFF
stage "sanitizers: build" build build/sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  stage "sanitizers: tests" run_tests build/sanitize

# ThreadSanitizer over the tests where threads meet: the test session and frame (engines), the
# window driven by control name (offscreen), and the preload library with its child programs.
# Only those targets are built; scripts/tsan.supp names the uninstrumented libraries (Qt, GLib)
# whose own synchronisation it cannot see, never our code.
configure build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DDORVEX_TSAN=ON -DDORVEX_BENCH=OFF "-DDORVEX_TEST_AREAS=engines;ui;preload"
tsan_targets=(engines_tests ui_window_tests ui_run_tests preload_tests)
stage "threads: build" cmake --build build/tsan --target "${tsan_targets[@]}" -j "$jobs"
# The engines' frame and session suites, both window programs, every suite of the preload tests.
tsan_suites='EventQueue|Progress|Published|Refresh|Reports|SampleStore|ScanSpeed|SpeedMeter'
tsan_suites+='|TestThreadFrame|Figures|TestSession|BlerThreadTest'
tsan_suites+='|BadPointers|Cdrom|Cli|CommandFilter|DriveList|Paths|TreeTest|Descriptors|Nodes'
tsan_suites+='|LinkFolder|PassedDescriptor|DvdRwTools|Libcdio|Sg3Utils|Wodim|SgIo'
tsan_tests() {
  ctest --test-dir build/tsan --output-on-failure -j "$test_jobs" \
    -R "^($tsan_suites)\\.|^ui_(window|run)_tests\$"
}
# ignore_noninstrumented_modules: what Qt and GLib do inside the sanitizer's interceptors (their
# allocations handed over through their own futex locks) is not checked; our code always is.
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$PWD/scripts/tsan.supp" \
  stage "threads: tests" tsan_tests

# The fuzz targets (clang's libFuzzer): each one's saved corpus, then a short seeded run.
CC=clang CXX=clang++ configure build/fuzz -DDORVEX_FUZZ=ON -DDORVEX_SANITIZE=ON \
  -DDORVEX_TESTS=OFF -DDORVEX_BENCH=OFF -DDORVEX_GUI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
fuzz_targets=(answers_fuzzer profile_fuzzer range_fuzzer ioctl_fuzzer journal_fuzzer saved_scan_fuzzer)
stage "fuzz: build" cmake --build build/fuzz --target "${fuzz_targets[@]}" -j "$jobs"
work=$(mktemp -d)
trap 'rm -rf "$work" "$clock"' EXIT
fuzz() {
  local target=$1 corpus=$2 runs=$3
  mkdir -p "$work/$corpus"
  cp fuzz/corpus/"$corpus"/* "$work/$corpus"/
  echo "$target:"
  build/fuzz/fuzz/"$target" -seed=1 -runs="$runs" -max_len=4096 -timeout=10 "$work/$corpus" \
    2>&1 | tail -n 2
}
fuzz_all() {
  fuzz answers_fuzzer answers 100000
  fuzz profile_fuzzer profile 20000
  fuzz range_fuzzer range 200000
  fuzz ioctl_fuzzer ioctl 20000
  fuzz journal_fuzzer journal 200000
  fuzz saved_scan_fuzzer saved_scan 200000
}
stage "fuzz: runs" fuzz_all

echo
printf '%-26s %8s %8s\n' "stage" "wall s" "CPU s"
printf '%s\n' "${stages[@]}"
stage_total() { printf '%s\n' "${stages[@]}" | awk '{ w += $(NF-1); c += $NF } END { printf "%8.0f %8.0f", w, c }'; }
printf '%-26s %s (the whole script: %.0f s wall)\n' "total" "$(stage_total)" "$(elapsed "$started")"
