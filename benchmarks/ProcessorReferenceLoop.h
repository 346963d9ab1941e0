#pragma once

#include "ReferenceLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The processor's work written out plainly: the input gain, the engine's reference loop and the
    output gain. Each gain stage reads its field and evaluates one decibel-to-gain power for every
    sample of every channel, as the processor must; there is no table, cache or ramp. Whatever
    the processor costs beyond this is the price of its structure. */
class ProcessorReferenceLoop
{
public:
    void prepare (double newSampleRate);
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    size_t brownReadPosition() const noexcept { return engine.brownReadPosition(); }

    ReferenceLoop engine;
    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };

private:
    static void applyGain (juce::AudioBuffer<float>& buffer, const std::atomic<float>& gainDb) noexcept;
};
