#!/usr/bin/env bash
# Fuzzes the saved-state restore: builds the libFuzzer target with clang in build-fuzz (the
# framework and the plug-in code instrumented with ASan and UBSan), replays every seed of
# tests/fuzz/corpus and a few large blobs made here, then fuzzes for a bounded time on a fresh copy
# of the seeds. Any finding (a crash, a sanitizer report, a leak, a failed check, an input that runs
# longer than a few seconds, a process that grows past a few hundred megabytes or a single
# allocation past 256 MB) fails the run; its input is kept in build-fuzz/findings.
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

# A hang or a bomb is a finding like a crash.
limits=(-timeout=5 -rss_limit_mb=768 -malloc_limit_mb=256)

# Blobs too large to keep in the repository: a parameter value of one and of three megabytes, and
# an element with 30,000 and with 100,000 attributes, each beside the eight parameters.
large="$(mktemp -d)"
work="$(mktemp -d)"
trap 'rm -rf "$large" "$work"' EXIT
/usr/bin/python3 - "$large" <<'PYTHON'
import struct, sys
eight = "".join('<PARAM id="%s" value="%s"/>' % pair for pair in [
    ("noise", "-12"), ("tone", "2"), ("mix", "75"), ("freq", "1000"),
    ("width", "2"), ("peak", "6"), ("input", "-3"), ("output", "3")])
def blob(more, freq="1000"):
    text = ('<?xml version="1.0" encoding="UTF-8"?> <PARAMETERS>'
            + eight.replace('value="1000"', 'value="%s"' % freq) + more + "</PARAMETERS>").encode()
    return struct.pack("<II", 0x21324356, len(text)) + text + b"\0"
def attributes(count):
    return "<X" + "".join(' a%d="%d"' % (i, i) for i in range(count)) + "/>"
seeds = {
    "value-of-one-megabyte": blob("", "1000" + "A" * (1 << 20)),
    "value-of-three-megabytes": blob("", "1000" + "A" * (3 << 20)),
    "element-with-30000-attributes": blob(attributes(30000)),
    "element-with-100000-attributes": blob(attributes(100000)),
}
for name, data in seeds.items():
    open(sys.argv[1] + "/" + name, "wb").write(data)
PYTHON

echo "run-fuzz: replaying the seed corpus and the large blobs"
"$fuzzer" "${limits[@]}" -artifact_prefix="$findings/" tests/fuzz/corpus/* "$large"/*

cp tests/fuzz/corpus/* "$work/"

# Mutations stay small, so that each input runs quickly; the large blobs were replayed whole above.
echo "run-fuzz: fuzzing for ${seconds} s"
"$fuzzer" -max_total_time="$seconds" "${limits[@]}" -max_len=16384 -dict=tests/fuzz/state.dict \
    -artifact_prefix="$findings/" -print_final_stats=1 "$work"
echo "run-fuzz: no findings"
