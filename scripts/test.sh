#!/usr/bin/env bash
# Builds and runs the whole test suite twice (warnings as errors; then AddressSanitizer and
# UndefinedBehaviorSanitizer), then runs every fuzz target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)
fuzz_seconds=${MOTRIX3_FUZZ_SECONDS:-30}
export QT_QPA_PLATFORM=offscreen
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# What every build here shares: each library and test program compiled as one unit
# (cmake/Motrix3.cmake), debug information cut to line tables (all that a backtrace needs), and
# only what the suite runs, without the benchmarks and the generator commands.
ci_options=(-DMOTRIX3_UNITY=ON -DMOTRIX3_BENCH=OFF -DMOTRIX3_TOOLS=OFF
            "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_DEBUG=-g1)

# The two suite builds link with gold, several times faster than the default linker on the test
# programs. (The fuzz build keeps the default: gold warns on clang's sanitizer runtime.)
configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "${ci_options[@]}" -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold "$@" \
    >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Most tests spend their time waiting for the simulator's answers and timers: four at a time on
# each core keeps the cores busy (the suite holds at eight a core).
run_suite() {
  ctest --test-dir "$1" --output-on-failure -j "$((jobs * 4))" --timeout 300 | tee -a "$log"
}

echo "== build with warnings as errors"
configure_and_build build/ci-werror -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTRIX3_WERROR=ON
run_suite build/ci-werror

echo "== build with AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build build/ci-asan -DCMAKE_BUILD_TYPE=Debug -DMOTRIX3_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/ci-asan

echo "== fuzz targets, ${fuzz_seconds} s each"
CC=clang CXX=clang++ cmake -S . -B build/ci-fuzz -G Ninja "${ci_options[@]}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMOTRIX3_FUZZ=ON >/dev/null
cmake --build build/ci-fuzz -j "$jobs" --target fuzzers
fuzzers=$(find build/ci-fuzz/fuzz -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
# One fuzz target a core at a time, each with its output kept until it ends.
fuzz_count=0
running=()
finish_fuzzer() {
  local pid=${running[0]%%:*} name=${running[0]#*:}
  running=("${running[@]:1}")
  local rc=0
  wait "$pid" || rc=$?
  echo "-- $name"
  tail -n 3 "build/ci-fuzz/$name.log"
  [ "$rc" -eq 0 ] || { echo "$name failed ($rc); its output: build/ci-fuzz/$name.log"; exit 1; }
  fuzz_count=$((fuzz_count + 1))
}
for f in $fuzzers; do
  name=$(basename "$f")
  corpus=build/ci-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=fuzz/seeds/$name
  [ -d "$seeds" ] || seeds=""
  [ "${#running[@]}" -lt "$jobs" ] || finish_fuzzer
  "$f" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" $seeds \
    >"build/ci-fuzz/$name.log" 2>&1 &
  running+=("$!:$name")
done
while [ "${#running[@]}" -gt 0 ]; do finish_fuzzer; done

passed=$(grep -Eo 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | awk '{s += $NF} END {print s + 0}')
echo "${fuzz_count} fuzz targets ran clean; both builds passed their tests"
echo "suite: ${passed} passed, 0 failed"
