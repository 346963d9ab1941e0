#!/usr/bin/env bash
# Fuzzes the saved-state restore: builds the libFuzzer target with clang in build-fuzz (the
# framework and the plug-in code instrumented with ASan and UBSan), replays every seed of
# tests/fuzz/corpus, then fuzzes for a bounded time on a fresh copy of the seeds. Any finding
# (a crash, a sanitizer report, a leak, a failed check, a slow input) fails the run; its input is
# kept in build-fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build-fuzz
seconds="${SKYRAIL_FUZZ_SECONDS:-60}"
jobs="${SKYRAIL_JOBS:-$(nproc)}"

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DSKYRAIL_SANITIZERS=fuzzer-no-link,address,undefined \
    -DSKYRAIL_BUILD_FUZZER=ON -DSKYRAIL_BUILD_TESTS=OFF -DSKYRAIL_BUILD_BENCHMARKS=OFF
cmake --build "$build_dir" --parallel "$jobs" --target skyrail_state_fuzzer

fuzzer="$build_dir/tests/fuzz/skyrail_state_fuzzer"
findings="$build_dir/findings"
mkdir -p "$findings"

# Leaks are looked for after every input that allocated more than it freed, and at exit.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

echo "run-fuzz: replaying the seed corpus"
"$fuzzer" -artifact_prefix="$findings/" tests/fuzz/corpus/*

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp tests/fuzz/corpus/* "$work/"

echo "run-fuzz: fuzzing for ${seconds} s"
"$fuzzer" -max_total_time="$seconds" -timeout=10 -dict=tests/fuzz/state.dict \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work"
echo "run-fuzz: no findings"
