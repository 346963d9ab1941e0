#pragma once

#include "BlockTimings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

/** What the engine's and the processor's benchmarks share: the session they simulate, the input,
    the clock, and the way each figure is measured and named, so that the same counter means the
    same thing in both executables.

    A subject is anything with `process (juce::AudioBuffer<float>&)`, already prepared at
    `sampleRate` with the session's settings. */
namespace BenchmarkSupport
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr double secondsWarmUp = 2.0;
constexpr double secondsTimed = 60.0;

/** Settings a session might run with. The peak is not neutral, so the peak filter does real
    work; neither gain is 0 dB, where the power function returns 1 without computing. */
struct Session
{
    static constexpr float noiseDb = -6.0f;
    static constexpr float tone = 0.0f;
    static constexpr float mix = 50.0f;
    static constexpr float freq = 800.0f;
    static constexpr float width = 1.0f;
    static constexpr float peakDb = 3.0f;
    static constexpr float inputGainDb = 1.5f;
    static constexpr float outputGainDb = -2.0f;
};

/** Prepares the noise engine, or its reference loop, with the session's settings. */
template <typename Engine>
void setUpEngine (Engine& engine)
{
    engine.prepare (sampleRate);
    engine.noiseDb = Session::noiseDb;
    engine.tone = Session::tone;
    engine.mix = Session::mix;
    engine.freq = Session::freq;
    engine.width = Session::width;
    engine.peakDb = Session::peakDb;
}

int blocksFor (double seconds, int blockSize);

/** A quiet sine per channel; every block starts from it, so the input never drifts. */
juce::AudioBuffer<float> makeInput (int blockSize);

/** CPU time of this thread: what the audio thread would spend, whatever else the machine runs. */
double threadCpuSeconds();

template <typename Subject>
void processOnce (Subject& subject, juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
{
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    subject.process (buffer);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    benchmark::ClobberMemory();
}

template <typename Subject>
void warmUp (Subject& subject, juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
{
    for (int block = 0; block < blocksFor (secondsWarmUp, input.getNumSamples()); ++block)
        processOnce (subject, buffer, input);
}

/** ns_per_frame, cpu_percent_of_core (CPU seconds per second of audio, x 100) and
    realtime_factor (seconds of audio per CPU second), all from this thread's CPU time. */
void reportThroughput (benchmark::State& state, int blockSize, double cpuSeconds);

/** Processes blocks for as long as the benchmark runs and reports the throughput. */
template <typename Subject>
void measureThroughput (benchmark::State& state, Subject& subject, int blockSize)
{
    const auto input = makeInput (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    warmUp (subject, buffer, input);

    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
        processOnce (subject, buffer, input);

    reportThroughput (state, blockSize, threadCpuSeconds() - cpuStart);
}

/** Alternates runs of blocks between two subjects, so that both see the same clock speed and
    cache weather, and reports the ratio of their CPU times directly: `<first>_over_<second>`,
    beside `<name>_ns_per_frame` for each. */
template <typename First, typename Second>
void compareInterleaved (benchmark::State& state, int blockSize,
                         First& first, const std::string& firstName,
                         Second& second, const std::string& secondName)
{
    const int blocksPerRun = std::max (1, 16384 / blockSize);
    const auto input = makeInput (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    warmUp (first, buffer, input);
    warmUp (second, buffer, input);

    double firstNs = 0.0, secondNs = 0.0;
    auto timeRun = [&] (auto& subject)
    {
        const double start = threadCpuSeconds();
        for (int block = 0; block < blocksPerRun; ++block)
            processOnce (subject, buffer, input);
        return 1.0e9 * (threadCpuSeconds() - start);
    };

    for (auto _ : state)
    {
        firstNs += timeRun (first);
        secondNs += timeRun (second);
    }

    const auto frames = static_cast<double> (state.iterations()) * blocksPerRun * blockSize;
    state.counters[firstName + "_ns_per_frame"] = firstNs / frames;
    state.counters[secondName + "_ns_per_frame"] = secondNs / frames;
    state.counters[firstName + "_over_" + secondName] = firstNs / secondNs;
}

/** One run over a minute of audio, every block timed in wall-clock and in CPU time. Blocks in
    which the brown source moves on to its next walk block are tagged. */
struct SpreadRun
{
    /** `brownReadPosition (subject)` tells where the subject's brown walk is read next. */
    template <typename Subject, typename BrownReadPosition>
    static SpreadRun measure (Subject& subject, int blockSize, BrownReadPosition&& brownReadPosition)
    {
        const int numBlocks = blocksFor (secondsTimed, blockSize);
        const auto input = makeInput (blockSize);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        warmUp (subject, buffer, input);

        SpreadRun run { BlockTimings (numBlocks), BlockTimings (numBlocks) };
        const auto drawsPerBlock = static_cast<size_t> (numChannels * blockSize);

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto before = brownReadPosition (subject);
            const double cpuStart = threadCpuSeconds();
            const double wallNs = BlockTimings::time ([&] { processOnce (subject, buffer, input); });
            const double cpuNs = 1.0e9 * (threadCpuSeconds() - cpuStart);
            const bool movedOn = brownReadPosition (subject) != before + drawsPerBlock;
            run.wall.record (wallNs, movedOn);
            run.cpu.record (cpuNs, movedOn);
        }

        return run;
    }

    BlockTimings wall;
    BlockTimings cpu;
};

/** median_ns, max_ns, max_over_median ... of the first run; repeatable_* of the block-by-block
    fastest of all runs. */
void reportSpread (benchmark::State& state, const SpreadRun& run, const BlockTimings& repeatable, int blockSize);

/** Times every block of a minute of audio three times over, each run with a new subject from
    `measureRun` (which returns a SpreadRun). The first run gives the plain figures; the
    block-by-block fastest of the three gives the repeatable ones, which a busy machine's
    interruptions do not reach unless they strike the same block thrice. */
template <typename MeasureRun>
void measureBlockSpread (benchmark::State& state, int blockSize, MeasureRun&& measureRun)
{
    constexpr int numRuns = 3;

    for (auto _ : state)
    {
        const SpreadRun first = measureRun();
        auto repeatable = first.wall;

        for (int run = 1; run < numRuns; ++run)
            repeatable.keepFasterOf (measureRun().wall);

        reportSpread (state, first, repeatable, blockSize);
    }
}
} // namespace BenchmarkSupport
