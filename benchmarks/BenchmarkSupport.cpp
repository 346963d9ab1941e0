/*
 * Holds the shared helpers that need no template: the block count for a duration, the fixed input
 * signal, a per-thread CPU clock, and the functions that turn measured times into named benchmark
 * counters.
 */
#include "BenchmarkSupport.h"

#include <cmath>
#include <ctime>

namespace BenchmarkSupport
{
int blocksFor (double seconds, int blockSize)
{
    // Rounds up so the whole duration is covered: 60 s at 441 samples is 6530.6 blocks, giving
    // 6531.
    return static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
}

juce::AudioBuffer<float> makeInput (int blockSize)
{
    juce::AudioBuffer<float> input (numChannels, blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (channel, i, 0.25f * std::sin (0.0576f * static_cast<float> (i + 7 * channel)));

    return input;
}

double threadCpuSeconds()
{
    timespec now {};
    // CLOCK_THREAD_CPUTIME_ID counts only the CPU time of the calling thread.
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

void reportThroughput (benchmark::State& state, int blockSize, double cpuSeconds)
{
    // Example: 1000 iterations of 512 frames is 512000 frames, or 10.67 s of audio. At 0.1 CPU s
    // that is about 195 ns per frame, 0.94 % of a core and a realtime factor near 107.
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    const auto audioSeconds = frames / sampleRate;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["ns_per_frame"] = 1.0e9 * cpuSeconds / frames;
    state.counters["cpu_percent_of_core"] = 100.0 * cpuSeconds / audioSeconds;
    state.counters["realtime_factor"] = audioSeconds / cpuSeconds;
}

void reportSpread (benchmark::State& state, const SpreadRun& run, const BlockTimings& repeatable, int blockSize)
{
    const double median = run.wall.medianNs();
    // The same blocksFor call that SpreadRun::measure uses, so this matches the number of blocks
    // timed.
    state.counters["blocks"] = static_cast<double> (blocksFor (secondsTimed, blockSize));
    state.counters["median_ns"] = median;
    state.counters["p99_ns"] = run.wall.quantileNs (0.99);
    state.counters["p999_ns"] = run.wall.quantileNs (0.999);
    state.counters["max_ns"] = run.wall.maxNs();
    state.counters["max_over_median"] = run.wall.maxNs() / median;
    state.counters["slowest_block"] = run.wall.slowestBlock();
    state.counters["median_ns_per_frame"] = median / blockSize;
    // Block duration divided by median time, e.g. 512 samples last 10.67 ms, so a median of 20000
    // ns gives about 533.
    state.counters["realtime_factor_median"] = (blockSize / sampleRate) / (median * 1.0e-9);

    // Thread CPU time leaves out the time the thread was preempted by other processes.
    state.counters["cpu_median_ns"] = run.cpu.medianNs();
    state.counters["cpu_max_ns"] = run.cpu.maxNs();
    state.counters["cpu_max_over_median"] = run.cpu.maxNs() / run.cpu.medianNs();

    // The slowest block that was slow in every run: the code's own worst case.
    state.counters["repeatable_max_ns"] = repeatable.maxNs();
    state.counters["repeatable_max_over_median"] = repeatable.maxNs() / repeatable.medianNs();

    // If moving on to the next brown walk block were costly, these blocks would be a periodic spike.
    state.counters["brown_moves"] = run.wall.numMarked();
    state.counters["brown_move_median_ns"] = run.wall.markedMedianNs();
    state.counters["brown_move_over_median"] = run.wall.markedMedianNs() / median;
}
} // namespace BenchmarkSupport
