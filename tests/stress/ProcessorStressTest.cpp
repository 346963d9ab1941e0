// One processor driven from four threads at once, the way a host drives it: the audio thread
// processes blocks of random sizes while host automation, the gain fields and state saves and
// restores change the parameters under it. Built with ThreadSanitizer, any race report fails
// the run; in every build, every output sample must stay finite.
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace juce
{
// The framework's own step of its message loop (plug-in builds leave out the modal-loop
// wrapper around it).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Bounded by wall-clock time, not by a number of blocks: under ThreadSanitizer everything runs
// five to fifteen times slower, and the threads should meet for the same length of time.
constexpr auto stressDuration = std::chrono::seconds (10);

constexpr double sampleRate = 48000.0;
constexpr int maximumBlockSize = 2048;
constexpr int numChannels = 2;
// Saved states that the restoring thread picks from, the newest replacing the oldest.
constexpr size_t savedStatesKept = 16;

const char* const parameterIds[] = { "noise", "tone", "mix", "freq", "width", "peak", "input", "output" };

struct AudioResults
{
    int blocks = 0;
    int nonFiniteBlocks = 0;
    int firstNonFiniteBlock = -1;
};

bool isFinite (const juce::AudioBuffer<float>& block)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (channel, i)))
                return false;

    return true;
}

/** The host's audio thread: random input in [-1, 1], random block sizes, under the callback
    lock as the framework's wrappers call processBlock. */
AudioResults processUntil (SkyrailAudioProcessor& processor, const std::atomic<bool>& stop)
{
    juce::AudioBuffer<float> storage (numChannels, maximumBlockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);
    AudioResults results;

    while (! stop.load())
    {
        const int numSamples = 1 + random.nextInt (maximumBlockSize);
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), numChannels, numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.setSample (channel, i, 2.0f * random.nextFloat() - 1.0f);

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (block, midi);
        }

        if (! isFinite (block) && results.nonFiniteBlocks++ == 0)
            results.firstNonFiniteBlock = results.blocks;

        ++results.blocks;
    }

    return results;
}

/** A normalised value, now and then exactly at either end of the range. */
float randomNormalisedValue (juce::Random& random)
{
    return random.nextInt (10) == 0 ? static_cast<float> (random.nextInt (2)) : random.nextFloat();
}

/** Host automation: any parameter, any value, from a thread of the host's own. */
int automateUntil (SkyrailAudioProcessor& processor, const std::atomic<bool>& stop)
{
    const auto& parameters = processor.getParameters();
    juce::Random random (2);
    int changes = 0;

    for (; ! stop.load(); ++changes)
    {
        auto* parameter = parameters[random.nextInt (parameters.size())];
        parameter->setValueNotifyingHost (randomNormalisedValue (random));
    }

    return changes;
}

/** Saves the state and restores one saved a little earlier, over and over. */
int saveAndRestoreUntil (SkyrailAudioProcessor& processor, const std::atomic<bool>& stop)
{
    std::vector<juce::MemoryBlock> saved (savedStatesKept);
    juce::Random random (3);
    int restores = 0;

    for (size_t next = 0; ! stop.load(); next = (next + 1) % savedStatesKept, ++restores)
    {
        processor.getStateInformation (saved[next]);
        const auto pick = static_cast<size_t> (random.nextInt (static_cast<int> (savedStatesKept)));
        const auto& restored = saved[pick];
        processor.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));
    }

    return restores;
}

/** What a gain field writes: a number, or a typed text such as "-3.50 dB", a little beyond
    either end of the parameter's range now and then. */
juce::var randomValueOrText (SkyrailAudioProcessor& processor, const juce::String& id, juce::Random& random)
{
    const auto range = processor.parameters.getParameterRange (id).getRange();
    const auto margin = 0.1 * range.getLength();
    const auto number = range.getStart() - margin + random.nextDouble() * (range.getLength() + 2.0 * margin);

    if (random.nextBool())
        return number;

    return juce::String (number, 2) + " dB";
}
} // namespace

TEST (ProcessorStress, OutputStaysFiniteWhileFourThreadsShareOneProcessor)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    SkyrailAudioProcessor processor;
    processor.prepareToPlay (sampleRate, maximumBlockSize);

    std::atomic<bool> stop { false };
    AudioResults audio;
    int automatedChanges = 0;
    int restores = 0;

    std::thread audioThread ([&] { audio = processUntil (processor, stop); });
    std::thread automationThread ([&] { automatedChanges = automateUntil (processor, stop); });
    std::thread stateThread ([&] { restores = saveAndRestoreUntil (processor, stop); });

    // This thread is the framework's message thread. The parameter state's Values and tree are
    // message-thread objects (a write from any other thread would race with the framework's own
    // timer and listeners), so the gain fields' writes happen here, as they do in the editor,
    // between the messages that the framework delivers.
    juce::Random random (4);
    int valueWrites = 0;
    const auto end = std::chrono::steady_clock::now() + stressDuration;

    for (; std::chrono::steady_clock::now() < end; ++valueWrites)
    {
        const juce::String id = parameterIds[random.nextInt (static_cast<int> (std::size (parameterIds)))];
        processor.setParameterValueProperty (id, randomValueOrText (processor, id, random));

        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    stop.store (true);
    audioThread.join();
    automationThread.join();
    stateThread.join();

    std::cout << audio.blocks << " blocks, " << automatedChanges << " automated changes, " << valueWrites
              << " value writes, " << restores << " saves and restores" << std::endl;

    EXPECT_GT (audio.blocks, 0);
    EXPECT_EQ (audio.nonFiniteBlocks, 0) << "first non-finite output in block " << audio.firstNonFiniteBlock;
}
