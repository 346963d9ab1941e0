/*
 * Checks that NoiseEngine::process stops allocating once its scratch has grown, that a new engine
 * already holds enough scratch for a block of its reserved size, and that a growth whose
 * allocation fails throws std::bad_alloc without disturbing later output. A last test checks that
 * AllocationCounter sees operator new as well as a juce::HeapBlock. Each test first asks whether
 * counting is available and skips when it is not. Output is compared against reference::Engine,
 * which is built from the same seeds.
 */
#include "AllocationCounter.h"
#include "EngineSeeding.h"
#include "NoiseEngine.h"
#include "ReferenceNoiseEngine.h"

#include <gtest/gtest.h>

#include <new>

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
            // This warm-up call grows the scratch to this channel count and block size, so any
            // allocation it makes is not counted.
            engine.process (buffer);

            // Enough blocks to pass several brown block joins and pink counter wraps.
            const int blocks = std::max (4, 3 * 20001 / blockSize + 2);
            // The counter is created after the warm-up, so only the loop's calls are counted.
            AllocationCounter counter;
            // For blocks of 64 this gives 3 * 20001 / 64 + 2 = 937 + 2 = 939 blocks, and for 8192
            // it gives 7 + 2 = 9.
            for (int block = 0; block < blocks; ++block)
            {
                // A new freq in every block makes every block redesign the filters, and tone
                // cycles through 0, 1 and 2.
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
    // The buffer is exactly the reserved size, and there is no warm-up call before counting
    // starts.
    juce::AudioBuffer<float> buffer (NoiseEngine::reservedChannels, NoiseEngine::reservedSamples);
    buffer.clear();

    AllocationCounter counter;
    engine.process (buffer);
    EXPECT_EQ (counter.count(), 0u);
}

TEST (NoiseEngineAllocation, AFailedGrowthThrowsAndLeavesTheEngineAsItWas)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations cannot be made to fail in sanitizer builds";

    NoiseEngine engine;
    seedEngine (engine, 11, 22, 33);
    reference::Engine expected (11, 22, 33);
    engine.prepare (48000.0);
    expected.prepare (48000.0);

    const auto processBoth = [&] (int channels, int samples)
    {
        juce::AudioBuffer<float> actual (channels, samples), reference (channels, samples);
        actual.clear();
        reference.clear();
        engine.process (actual);
        expected.process (reference);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                ASSERT_EQ (actual.getSample (c, i), reference.getSample (c, i)) << "channel " << c << " sample " << i;
    };

    processBoth (2, 512);

    // This block has twice the reserved samples, so processing it must grow the scratch.
    juce::AudioBuffer<float> larger (2, 2 * NoiseEngine::reservedSamples);
    larger.clear();
    {
        // Allocations inside this scope fail, so the growth inside process throws.
        AllocationCounter::ScopedFailure failure;
        EXPECT_THROW (engine.process (larger), std::bad_alloc);
    }

    // The failed call drew no noise and kept the old scratch, so the engine carries on exactly
    // as if it had never been made, and the larger block goes through once memory is there.
    processBoth (2, 512);
    // The failure scope has ended, so this growth succeeds and the output must still match the
    // reference sample for sample.
    processBoth (2, 2 * NoiseEngine::reservedSamples);
    processBoth (2, 64);
}

namespace
{
// Storing through volatile pointers keeps the allocations below from being optimised away.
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
    // The delete comes after the counter's scope, so it takes no part in the count.
    delete escaped;

    AllocationCounter counter;
    juce::HeapBlock<float> block (16);
    escapedBlock = block.get();
    EXPECT_EQ (counter.count(), 1u);
}
