#include "NoiseEngine.h"

#include <cmath>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

using ArrayCoefficients = juce::dsp::IIR::ArrayCoefficients<float>;

void reserveScratch (juce::AudioBuffer<float>& scratch)
{
    scratch.setSize (NoiseEngine::reservedChannels, NoiseEngine::reservedSamples);
}

void growBuffer (juce::AudioBuffer<float>& scratch, int numChannels, int numSamples)
{
    // Only a larger block than ever before grows it, and it never shrinks. The larger buffer is
    // made whole before it replaces the old one, so a failed allocation leaves the old one as it
    // was (setSize would have released it first).
    if (numChannels <= scratch.getNumChannels() && numSamples <= scratch.getNumSamples())
        return;

    juce::AudioBuffer<float> grown (juce::jmax (numChannels, scratch.getNumChannels()),
                                    juce::jmax (numSamples, scratch.getNumSamples()));
    scratch = std::move (grown);
}
} // namespace

NoiseEngine::NoiseEngine()
{
    reserveScratch (whiteScratch);
    reserveScratch (pinkScratch);
    reserveScratch (brownScratch);

    // Gives every coefficient object room for a biquad and every filter its second-order
    // state now (a reset after the design), so that the audio thread never has to grow either.
    updateFilters();
    resetFilters();
}

void NoiseEngine::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);
    resetFilters();
    updateFilters();
}

void NoiseEngine::resetFilters() noexcept
{
    for (auto& filter : bandPassFilters)
        filter.reset();

    for (auto& filter : peakFilters)
        filter.reset();
}

float NoiseEngine::designFrequency() const noexcept
{
    return juce::jmin (freq.load (relaxed), maxDesignFrequencyRatio * sampleRate);
}

void NoiseEngine::updateFilters() noexcept
{
    const auto rate = static_cast<double> (sampleRate);

    for (auto& filter : bandPassFilters)
        *filter.coefficients = ArrayCoefficients::makeBandPass (rate, designFrequency(), width.load (relaxed));

    for (auto& filter : peakFilters)
        *filter.coefficients = ArrayCoefficients::makePeakFilter (rate,
                                                                  designFrequency(),
                                                                  width.load (relaxed),
                                                                  juce::Decibels::decibelsToGain (peakDb.load (relaxed)));
}

void NoiseEngine::process (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    growScratch (numChannels, numSamples);
    generateNoise (numChannels, numSamples);
    updateFilters();
    mixNoise (buffer);
}

void NoiseEngine::growScratch (int numChannels, int numSamples)
{
    growBuffer (whiteScratch, numChannels, numSamples);
    growBuffer (pinkScratch, numChannels, numSamples);
    growBuffer (brownScratch, numChannels, numSamples);
}

void NoiseEngine::generateNoise (int numChannels, int numSamples) noexcept
{
    // Channel by channel: the second channel continues the first channel's sequences.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* white = whiteScratch.getWritePointer (channel);
        auto* pink = pinkScratch.getWritePointer (channel);
        auto* brown = brownScratch.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            white[i] = whiteSmoother.process (whiteRandom.nextFloat());
            pink[i] = pinkSmoother.process (pinkSource.nextSample());
            brown[i] = brownSmoother.process (brownSource.nextSample());
        }
    }
}

const float* NoiseEngine::selectNoise (const Colours& colours) const noexcept
{
    switch (static_cast<int> (tone.load (relaxed)))
    {
        case 1:  return colours.pink;
        case 2:  return colours.brown;
        default: return colours.white;
    }
}

void NoiseEngine::mixNoise (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto& peak = peakFilters[static_cast<size_t> (channel & 1)];
        auto* samples = buffer.getWritePointer (channel);

        mixChannel (samples, numSamples, channel);

        // One non-finite input sample would otherwise stay in the peak filter's state and
        // silence the channel with NaN for the rest of the session. The filter's last output is
        // finite exactly when its state is, so finite audio never takes this path. The
        // band-pass only ever sees the generated noise.
        if (numSamples > 0 && ! std::isfinite (samples[numSamples - 1]))
            peak.reset();
    }
}

void NoiseEngine::mixChannel (float* samples, int numSamples, int channel) noexcept
{
    auto& bandPass = bandPassFilters[static_cast<size_t> (channel & 1)];
    auto& peak = peakFilters[static_cast<size_t> (channel & 1)];
    const Colours colours { whiteScratch.getReadPointer (channel),
                            pinkScratch.getReadPointer (channel),
                            brownScratch.getReadPointer (channel) };

    // noiseDb, tone and mix are read for every sample, so a change lands at the next one.
    for (int i = 0; i < numSamples; ++i)
    {
        const float noise = selectNoise (colours)[i];
        const float level = juce::Decibels::decibelsToGain (noiseDb.load (relaxed));
        const float wet = bandPass.processSample (level * noise);
        const float wetShare = mix.load (relaxed) / 100.0f;
        const float sum = (1.0f - wetShare) * samples[i] + wetShare * wet;
        samples[i] = peak.processSample (sum);
    }
}
