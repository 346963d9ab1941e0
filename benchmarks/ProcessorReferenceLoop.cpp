/*
 * Applies the input gain, the reference engine loop and the output gain to the buffer in place, in
 * that order; prepare only passes the rate on.
 */
#include "ProcessorReferenceLoop.h"

void ProcessorReferenceLoop::prepare (double newSampleRate)
{
    engine.prepare (newSampleRate);
}

void ProcessorReferenceLoop::applyGain (juce::AudioBuffer<float>& buffer, const std::atomic<float>& gainDb) noexcept
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] *= juce::Decibels::decibelsToGain (gainDb.load (std::memory_order_relaxed));
    }
}

void ProcessorReferenceLoop::process (juce::AudioBuffer<float>& buffer) noexcept
{
    applyGain (buffer, inputGainDb);
    engine.process (buffer);
    applyGain (buffer, outputGainDb);
}
