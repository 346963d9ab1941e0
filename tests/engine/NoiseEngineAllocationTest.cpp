#include "AllocationCounter.h"
#include "NoiseEngine.h"

#include <gtest/gtest.h>

TEST (NoiseEngineAllocation, ProcessMakesNoHeapAllocationAfterOneWarmUpCall)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    for (int channels : { 1, 2 })
        for (int blockSize : { 1, 64, 512, 8192 })
        {
            SCOPED_TRACE (juce::String (channels) + " channels, " + juce::String (blockSize) + " samples");
            NoiseEngine engine;
            engine.prepare (48000.0);
            juce::AudioBuffer<float> buffer (channels, blockSize);
            buffer.clear();
            engine.process (buffer);

            // Enough blocks to pass several brown block joins and pink counter wraps.
            const int blocks = std::max (4, 3 * 20001 / blockSize + 2);
            AllocationCounter counter;
            for (int block = 0; block < blocks; ++block)
            {
                engine.freq = 100.0f + (float) block;
                engine.tone = (float) (block % 3);
                engine.process (buffer);
            }
            EXPECT_EQ (counter.count(), 0u);
        }
}

TEST (NoiseEngineAllocation, ANewEngineNeedsNoWarmUpForBlocksUpToItsReservedSize)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    NoiseEngine engine;
    engine.prepare (44100.0);
    juce::AudioBuffer<float> buffer (NoiseEngine::reservedChannels, NoiseEngine::reservedSamples);
    buffer.clear();

    AllocationCounter counter;
    engine.process (buffer);
    EXPECT_EQ (counter.count(), 0u);
}

namespace
{
int* volatile escaped = nullptr;
float* volatile escapedBlock = nullptr;
}

TEST (NoiseEngineAllocation, CounterSeesOperatorNewAndMalloc)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    {
        AllocationCounter counter;
        escaped = new int (3);
        EXPECT_EQ (counter.count(), 1u);
    }
    delete escaped;

    AllocationCounter counter;
    juce::HeapBlock<float> block (16);
    escapedBlock = block.get();
    EXPECT_EQ (counter.count(), 1u);
}
