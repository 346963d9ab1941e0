/*
 * Checks that processBlock makes no heap allocation once a single warm-up call has run, for mono
 * and stereo layouts and block sizes from 1 to 8192 samples. The AllocationCounter is created only
 * after the warm-up, so it counts allocations over the following blocks alone.
 */
#include "AllocationCounter.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

TEST (ProcessBlockAllocation, NoHeapAllocationAfterOneWarmUpCall)
{
    if (! AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
        for (int blockSize : { 1, 17, 64, 512, 2048, 8192 })
        {
            SCOPED_TRACE (layout.getDescription() + ", " + juce::String (blockSize) + " samples");
            SkyrailAudioProcessor processor;
            juce::AudioProcessor::BusesLayout buses;
            buses.inputBuses.add (layout);
            buses.outputBuses.add (layout);
            ASSERT_TRUE (processor.setBusesLayout (buses));
            processor.prepareToPlay (48000.0, blockSize);

            juce::AudioBuffer<float> buffer (layout.size(), blockSize);
            buffer.clear();
            juce::MidiBuffer midi;
            // The warm-up call runs before the counter exists, so anything it allocates is not
            // counted.
            processor.processBlock (buffer, midi);

            // Integer division gives the block count: for 64 samples, 40002 / 64 = 625, plus 2
            // makes 627 blocks; for 8192 samples it gives 4 + 2 = 6; four is the floor.
            const int blocks = std::max (4, 2 * 20001 / blockSize + 2);
            AllocationCounter counter;
            for (int block = 0; block < blocks; ++block)
                processor.processBlock (buffer, midi);
            EXPECT_EQ (counter.count(), 0u);
        }
}
