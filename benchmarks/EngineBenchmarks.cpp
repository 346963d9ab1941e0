// Throughput and block-to-block spread of the noise engine, each set against a plain loop doing
// the same arithmetic. The figures a script compares:
//   Engine/N and Reference/N            ns_per_frame, realtime_factor (audio s per CPU s)
//   EngineVsReference/N                 engine_over_reference (CPU time, runs interleaved)
//   EngineBlockSpread/N, Reference...   median_ns, max_ns, max_over_median over 60 s of audio,
//                                       repeatable_max_over_median, brown_move_over_median

#include "BlockTimings.h"
#include "ReferenceLoop.h"

#include "NoiseEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int numChannels = 2;
constexpr double secondsWarmUp = 2.0;
constexpr double secondsTimed = 60.0;

int blocksFor (double seconds, int blockSize)
{
    return static_cast<int> (std::ceil (seconds * sampleRate / blockSize));
}

/** Settings a session might run with; the peak is not neutral, so the peak filter does real work. */
template <typename Processor>
void setUp (Processor& processor)
{
    processor.prepare (sampleRate);
    processor.noiseDb = -6.0f;
    processor.tone = 0.0f;
    processor.mix = 50.0f;
    processor.freq = 800.0f;
    processor.width = 1.0f;
    processor.peakDb = 3.0f;
}

/** A quiet sine per channel; every block starts from it, so the input never drifts. */
juce::AudioBuffer<float> makeInput (int blockSize)
{
    juce::AudioBuffer<float> input (numChannels, blockSize);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < blockSize; ++i)
            input.setSample (channel, i, 0.25f * std::sin (0.0576f * static_cast<float> (i + 7 * channel)));

    return input;
}

template <typename Processor>
void processOnce (Processor& processor, juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
{
    for (int channel = 0; channel < numChannels; ++channel)
        buffer.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    processor.process (buffer);
    benchmark::DoNotOptimize (buffer.getReadPointer (0));
    benchmark::ClobberMemory();
}

template <typename Processor>
void warmUp (Processor& processor, juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& input)
{
    for (int block = 0; block < blocksFor (secondsWarmUp, input.getNumSamples()); ++block)
        processOnce (processor, buffer, input);
}

/** CPU time of this thread: what the audio thread would spend, whatever else the machine runs. */
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

void reportThroughput (benchmark::State& state, int blockSize, double cpuSeconds)
{
    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.SetItemsProcessed (static_cast<int64_t> (frames));
    state.counters["ns_per_frame"] = 1.0e9 * cpuSeconds / frames;
    state.counters["realtime_factor"] = (frames / sampleRate) / cpuSeconds;
}

template <typename Processor>
void throughput (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<int> (state.range (0));
    auto processor = std::make_unique<Processor>();
    setUp (*processor);
    const auto input = makeInput (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    warmUp (*processor, buffer, input);

    const double cpuStart = threadCpuSeconds();

    for (auto _ : state)
        processOnce (*processor, buffer, input);

    reportThroughput (state, blockSize, threadCpuSeconds() - cpuStart);
}

/** Alternates runs of blocks between the engine and the reference, so that both see the same
    clock speed and cache weather, and reports the ratio of their CPU times directly. */
void engineVsReference (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<int> (state.range (0));
    const int blocksPerRun = std::max (1, 16384 / blockSize);
    auto engine = std::make_unique<NoiseEngine>();
    auto reference = std::make_unique<ReferenceLoop>();
    setUp (*engine);
    setUp (*reference);
    const auto input = makeInput (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    warmUp (*engine, buffer, input);
    warmUp (*reference, buffer, input);

    double engineNs = 0.0, referenceNs = 0.0;
    auto timeRun = [&] (auto& processor)
    {
        const double start = threadCpuSeconds();
        for (int block = 0; block < blocksPerRun; ++block)
            processOnce (processor, buffer, input);
        return 1.0e9 * (threadCpuSeconds() - start);
    };

    for (auto _ : state)
    {
        engineNs += timeRun (*engine);
        referenceNs += timeRun (*reference);
    }

    const auto frames = static_cast<double> (state.iterations()) * blocksPerRun * blockSize;
    state.counters["engine_ns_per_frame"] = engineNs / frames;
    state.counters["reference_ns_per_frame"] = referenceNs / frames;
    state.counters["engine_over_reference"] = engineNs / referenceNs;
}

size_t brownReadPosition (const NoiseEngine& engine) { return engine.brownSource.readPosition; }
size_t brownReadPosition (const ReferenceLoop& reference) { return reference.brownReadPosition(); }

/** One run over a minute of audio with a new processor, every block timed in wall-clock and
    in CPU time. Blocks in which the brown source moves on to its next walk block are tagged. */
struct SpreadRun
{
    template <typename Processor>
    static SpreadRun measure (int blockSize)
    {
        const int numBlocks = blocksFor (secondsTimed, blockSize);
        auto processor = std::make_unique<Processor>();
        setUp (*processor);
        const auto input = makeInput (blockSize);
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        warmUp (*processor, buffer, input);

        SpreadRun run { BlockTimings (numBlocks), BlockTimings (numBlocks) };
        const auto drawsPerBlock = static_cast<size_t> (numChannels * blockSize);

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto before = brownReadPosition (*processor);
            const double cpuStart = threadCpuSeconds();
            const double wallNs = BlockTimings::time ([&] { processOnce (*processor, buffer, input); });
            const double cpuNs = 1.0e9 * (threadCpuSeconds() - cpuStart);
            const bool movedOn = brownReadPosition (*processor) != before + drawsPerBlock;
            run.wall.record (wallNs, movedOn);
            run.cpu.record (cpuNs, movedOn);
        }

        return run;
    }

    BlockTimings wall;
    BlockTimings cpu;
};

void reportSpread (benchmark::State& state, const SpreadRun& run, const BlockTimings& repeatable, int blockSize)
{
    const double median = run.wall.medianNs();
    state.counters["blocks"] = static_cast<double> (blocksFor (secondsTimed, blockSize));
    state.counters["median_ns"] = median;
    state.counters["p99_ns"] = run.wall.quantileNs (0.99);
    state.counters["p999_ns"] = run.wall.quantileNs (0.999);
    state.counters["max_ns"] = run.wall.maxNs();
    state.counters["max_over_median"] = run.wall.maxNs() / median;
    state.counters["slowest_block"] = run.wall.slowestBlock();
    state.counters["median_ns_per_frame"] = median / blockSize;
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

/** Times every block of a minute of audio, three times over with new processors. The first run
    gives the plain figures; the block-by-block fastest of the three gives the repeatable ones,
    which a busy machine's interruptions do not reach unless they strike the same block thrice. */
template <typename Processor>
void blockSpread (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<int> (state.range (0));
    constexpr int numRuns = 3;

    for (auto _ : state)
    {
        const auto first = SpreadRun::measure<Processor> (blockSize);
        auto repeatable = first.wall;

        for (int run = 1; run < numRuns; ++run)
            repeatable.keepFasterOf (SpreadRun::measure<Processor> (blockSize).wall);

        reportSpread (state, first, repeatable, blockSize);
    }
}
} // namespace

BENCHMARK_TEMPLATE (throughput, NoiseEngine)->Name ("Engine")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (throughput, ReferenceLoop)->Name ("Reference")->Arg (64)->Arg (512);
BENCHMARK (engineVsReference)->Name ("EngineVsReference")->Arg (64)->Arg (512)->MinTime (2.0);
BENCHMARK_TEMPLATE (blockSpread, NoiseEngine)->Name ("EngineBlockSpread")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (blockSpread, ReferenceLoop)->Name ("ReferenceBlockSpread")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
