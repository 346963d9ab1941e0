// The plug-in's processBlock at 48 kHz in stereo, beside the engine alone (Engine/N, from the
// engine's benchmarks compiled into this executable too) and beside a plain loop doing the same
// arithmetic. The figures a script compares:
//   Processor/N, ProcessorReference/N   ns_per_frame, cpu_percent_of_core, realtime_factor
//                                       (nine repetitions; the median is the figure)
//   ProcessorVsReference/N              processor_over_reference (CPU time, runs interleaved)
//   ProcessorVsEngine/N                 processor_over_engine: what the two gain stages add
//   ProcessorBlockSpread/N              as EngineBlockSpread/N, for processBlock
//   ProcessorAllocations/N              allocations inside processBlock over a minute of audio

#include "AllocationCounter.h"
#include "BenchmarkSupport.h"
#include "ProcessorReferenceLoop.h"

#include "ParameterIds.h"
#include "SkyrailAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace BenchmarkSupport;

/** The plug-in's processor with the session's settings, set through its parameters as a host
    sets them, processing through processBlock as a host calls it. */
class ProcessorSubject
{
public:
    explicit ProcessorSubject (int blockSize)
    {
        set (noiseId, Session::noiseDb);
        set (toneId, Session::tone);
        set (mixId, Session::mix);
        set (freqId, Session::freq);
        set (widthId, Session::width);
        set (peakId, Session::peakDb);
        set (inputId, Session::inputGainDb);
        set (outputId, Session::outputGainDb);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    size_t brownReadPosition() const { return processor.engine.brownSource.readPosition; }

private:
    void set (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    SkyrailAudioProcessor processor;
    juce::MidiBuffer midi;
};

std::unique_ptr<ProcessorSubject> makeProcessor (int blockSize)
{
    return std::make_unique<ProcessorSubject> (blockSize);
}

std::unique_ptr<ProcessorReferenceLoop> makeReference()
{
    auto reference = std::make_unique<ProcessorReferenceLoop>();
    setUpEngine (reference->engine);
    reference->inputGainDb = Session::inputGainDb;
    reference->outputGainDb = Session::outputGainDb;
    return reference;
}

std::unique_ptr<NoiseEngine> makeEngine()
{
    auto engine = std::make_unique<NoiseEngine>();
    setUpEngine (*engine);
    return engine;
}

int blockSizeOf (const benchmark::State& state) { return static_cast<int> (state.range (0)); }

void processorThroughput (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    measureThroughput (state, *makeProcessor (blockSizeOf (state)), blockSizeOf (state));
}

void referenceThroughput (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    measureThroughput (state, *makeReference(), blockSizeOf (state));
}

void processorVsReference (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    compareInterleaved (state, blockSizeOf (state),
                        *makeProcessor (blockSizeOf (state)), "processor",
                        *makeReference(), "reference");
}

void processorVsEngine (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    compareInterleaved (state, blockSizeOf (state),
                        *makeProcessor (blockSizeOf (state)), "processor",
                        *makeEngine(), "engine");
}

void processorBlockSpread (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int blockSize = blockSizeOf (state);

    measureBlockSpread (state, blockSize, [blockSize]
    {
        return SpreadRun::measure (*makeProcessor (blockSize), blockSize,
                                   [] (const ProcessorSubject& subject) { return subject.brownReadPosition(); });
    });
}

/** Heap allocations on the audio thread during processBlock, from the first block after
    prepareToPlay through a minute of audio; everything outside processBlock is left out. */
void processorAllocations (benchmark::State& state)
{
    if (! AllocationCounter::isAvailable())
    {
        state.SkipWithError ("allocations are not counted in sanitizer builds");
        return;
    }

    const int blockSize = blockSizeOf (state);
    const auto input = makeInput (blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);

    for (auto _ : state)
    {
        const auto subject = makeProcessor (blockSize);
        size_t firstBlock = 0, allBlocks = 0;

        for (int block = 0; block < blocksFor (secondsTimed, blockSize); ++block)
        {
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.copyFrom (channel, 0, input, channel, 0, blockSize);

            const AllocationCounter counter;
            subject->process (buffer);
            allBlocks += counter.count();

            if (block == 0)
                firstBlock = allBlocks;
        }

        state.counters["allocations"] = static_cast<double> (allBlocks);
        state.counters["first_block_allocations"] = static_cast<double> (firstBlock);
        state.counters["blocks"] = blocksFor (secondsTimed, blockSize);
    }
}
} // namespace

BENCHMARK (processorThroughput)->Name ("Processor")->Arg (64)->Arg (512)->MinTime (0.3)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK (referenceThroughput)->Name ("ProcessorReference")->Arg (64)->Arg (512)->MinTime (0.3)->Repetitions (9)->ReportAggregatesOnly (true);
BENCHMARK (processorVsReference)->Name ("ProcessorVsReference")->Arg (64)->Arg (512)->MinTime (2.0);
BENCHMARK (processorVsEngine)->Name ("ProcessorVsEngine")->Arg (64)->Arg (512)->MinTime (2.0);
BENCHMARK (processorBlockSpread)->Name ("ProcessorBlockSpread")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);
BENCHMARK (processorAllocations)->Name ("ProcessorAllocations")->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMillisecond);

// The processor's parameter state starts a timer and the framework's singletons live for the
// whole run, as they do in a host.
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
