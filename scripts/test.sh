#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the formatting of every C++ file against .clang-format;
#   2. the libFuzzer targets (clang), each for MIRELTA_FUZZ_SECONDS (default 60) over the
#      seeds from examples/ and the kept findings in fuzz/;
#   3. the tests built with AddressSanitizer and UndefinedBehaviorSanitizer;
#   4. the tests of the normal build, with ctest;
#   5. the Debian package: built, checked with lintian and the validators, unpacked and run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/check-format.sh

seconds=${MIRELTA_FUZZ_SECONDS:-60}
if [ "$seconds" -gt 0 ]; then
  scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DMIRELTA_FUZZ=ON
  corpus=$(mktemp -d)
  trap 'rm -rf "$corpus"' EXIT
  scripts/fuzz-seeds.sh "$corpus"
  for target in field_reader generation_run folder_settings; do
    binary=$(find build-fuzz -name "${target}_fuzz" -type f | head -1)
    [ -x "$binary" ] || { echo "no fuzz target ${target}_fuzz"; exit 1; }
    kept=(); [ -d "fuzz/$target" ] && kept=("fuzz/$target")
    echo "fuzzing $target for $seconds s"
    # eatmydata turns fsync into nothing: the fuzzed runs need no disk, and go much faster.
    TMPDIR=/dev/shm ASAN_OPTIONS=verify_asan_link_order=0 eatmydata "$binary" \
      -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$corpus/" \
      "$corpus/$target" "${kept[@]}" >"$corpus/$target.log" 2>&1 || { cat "$corpus/$target.log"; exit 1; }
    grep -E '^(stat::number_of_executed_units|Done)' "$corpus/$target.log" || true
    found=$(find "$corpus" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
    if [ -n "$found" ]; then
      echo "the fuzzer found a failing input: $found"
      exit 1
    fi
  done
fi

scripts/build.sh build-asan -DMIRELTA_SANITIZE=ON -DMIRELTA_BENCHMARKS=OFF
ctest --test-dir build-asan --output-on-failure -j2

scripts/build.sh build
ctest --test-dir build --output-on-failure -j2
scripts/package-test.sh build
