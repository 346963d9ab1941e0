#!/usr/bin/env bash
# Runs every test: sets up the machine and builds if needed, runs the unit, processor, editor
# and hosted tests, then the engine, processor, editor, AAX stand-in and hosted tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, valgrind memcheck of the engine, a ThreadSanitizer
# stress test and a bounded fuzz run of the saved-state reader. The editor tests need no display,
# in either build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"

scripts/setup.sh

echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build --parallel "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error --parallel "$jobs"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Release -DSKYRAIL_SANITIZERS=address,undefined \
      -DSKYRAIL_BUILD_BENCHMARKS=OFF
cmake --build build-asan --parallel "$jobs" --target skyrail_engine_tests skyrail_processor_tests \
      skyrail_editor_tests skyrail_aax_tests skyrail_host_tests
# Only the executables above are built here (the stress test runs under ThreadSanitizer below);
# skip the placeholders of the others.
ctest --test-dir build-asan --output-on-failure --no-tests=error --parallel "$jobs" -E "_NOT_BUILT"

echo "== Valgrind memcheck of the engine's construction and processing"
# AddressSanitizer does not see reads of uninitialised memory; memcheck does. The allocation
# tests are left out: valgrind replaces the allocator they count and make fail.
valgrind --quiet --error-exitcode=1 build/tests/engine/skyrail_engine_tests \
    --gtest_filter='NoiseEngine.*:NoiseEngineRecovery.*:CrossfadedFilter.*:Blocks/*' --gtest_brief=1

echo "== ThreadSanitizer stress test"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Release -DSKYRAIL_SANITIZERS=thread \
      -DSKYRAIL_BUILD_BENCHMARKS=OFF
cmake --build build-tsan --parallel "$jobs" --target skyrail_stress_tests
# Only the stress test is built here; its test properties set TSAN_OPTIONS, so any report fails.
ctest --test-dir build-tsan --output-on-failure --no-tests=error -R "^ProcessorStress\."

echo "== Saved-state fuzzing"
scripts/run-fuzz.sh
