// The engine's benchmarks need no framework runtime: the library's own main runs them.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
