// Throughput and block-to-block spread of the noise engine, each set against a plain loop doing
// the same arithmetic. The figures a script compares:
//   Engine/N and Reference/N            ns_per_frame, cpu_percent_of_core, realtime_factor
//   EngineVsReference/N                 engine_over_reference (CPU time, runs interleaved)
//   EngineBlockSpread/N, Reference...   median_ns, max_ns, max_over_median over 60 s of audio,
//                                       repeatable_max_over_median, brown_move_over_median
//   AutomatedVsHeld/N                   automated_over_held: the engine with `freq` jumping at
//                                       every block (four filters redesigned and faded over)
//                                       against the engine held still

#include "BenchmarkSupport.h"
#include "ReferenceLoop.h"

#include "NoiseEngine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace BenchmarkSupport;

size_t brownReadPosition (const NoiseEngine& engine) { return engine.brownSource.readPosition; }
size_t brownReadPosition (const ReferenceLoop& reference) { return reference.brownReadPosition(); }

/** The engine with `freq` jumping between two far-apart values at every block. */
struct AutomatedEngine
{
    void process (juce::AudioBuffer<float>& buffer) noexcept
    {
        high = ! high;
        engine.freq = high ? 5000.0f : 200.0f;
        engine.process (buffer);
    }

    NoiseEngine engine;
    bool high = false;
};

template <typename Processor>
std::unique_ptr<Processor> makeProcessor()
{
    auto processor = std::make_unique<Processor>();
    setUpEngine (*processor);
    return processor;
}

template <typename Processor>
void throughput (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    measureThroughput (state, *makeProcessor<Processor>(), static_cast<int> (state.range (0)));
}

void engineVsReference (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    compareInterleaved (state, static_cast<int> (state.range (0)),
                        *makeProcessor<NoiseEngine>(), "engine",
                        *makeProcessor<ReferenceLoop>(), "reference");
}

void automatedVsHeld (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    auto automated = std::make_unique<AutomatedEngine>();
    setUpEngine (automated->engine);
    compareInterleaved (state, static_cast<int> (state.range (0)),
                        *automated, "automated",
                        *makeProcessor<NoiseEngine>(), "held");
}

template <typename Processor>
void blockSpread (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto blockSize = static_cast<int> (state.range (0));

    measureBlockSpread (state, blockSize, [blockSize]
    {
        return SpreadRun::measure (*makeProcessor<Processor>(), blockSize,
                                   [] (const Processor& processor) { return brownReadPosition (processor); });
    });
}
} // namespace

BENCHMARK_TEMPLATE (throughput, NoiseEngine)->Name ("Engine")->Arg (64)->Arg (512);
BENCHMARK_TEMPLATE (throughput, ReferenceLoop)->Name ("Reference")->Arg (64)->Arg (512);
BENCHMARK (engineVsReference)->Name ("EngineVsReference")->Arg (64)->Arg (512)->MinTime (2.0);
BENCHMARK (automatedVsHeld)->Name ("AutomatedVsHeld")->Arg (64)->Arg (512)->MinTime (2.0);
BENCHMARK_TEMPLATE (blockSpread, NoiseEngine)->Name ("EngineBlockSpread")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK_TEMPLATE (blockSpread, ReferenceLoop)->Name ("ReferenceBlockSpread")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
