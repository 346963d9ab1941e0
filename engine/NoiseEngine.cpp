#include "NoiseEngine.h"

#include <cmath>
#include <limits>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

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

    prepare (static_cast<double> (sampleRate));
}

void NoiseEngine::prepare (double newSampleRate)
{
    if (newSampleRate > 0.0 && static_cast<float> (newSampleRate) < std::numeric_limits<float>::infinity())
        sampleRate = static_cast<float> (newSampleRate);

    const auto fadeLength = static_cast<int> (std::lround (fadeSeconds * static_cast<double> (sampleRate)));

    for (auto* filters : { &bandPassFilters, &peakFilters })
        for (auto& filter : *filters)
        {
            filter.reset();
            filter.setFadeLength (fadeLength);
        }

    updateFilters();
}

float NoiseEngine::designFrequency() const noexcept
{
    const float cap = capFrequencyRatio * sampleRate;
    const float frequency = freq.load (relaxed);
    return frequency < cap ? frequency : cap;
}

void NoiseEngine::updateFilters() noexcept
{
    // Read once, so that both channel slots get the same designs.
    const DesignSettings settings { sampleRate, designFrequency(), width.load (relaxed),
                                    juce::Decibels::decibelsToGain (peakDb.load (relaxed)) };

    // Designing is most of this function's cost and the designs only change with the settings.
    if (settings == designed)
        return;

    designed = settings;
    const auto rate = static_cast<double> (settings.sampleRate);
    const auto bandPass = FilterDesign::bandPass (rate, settings.frequency, settings.q);
    const auto peak = FilterDesign::peak (rate, settings.frequency, settings.q, settings.gainFactor);

    for (auto& filter : bandPassFilters)
        filter.setDesign (bandPass);

    for (auto& filter : peakFilters)
        filter.setDesign (peak);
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
        case 1:
            return colours.pink;
        case 2:
            return colours.brown;
        default:
            return colours.white;
    }
}

void NoiseEngine::mixNoise (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numSamples = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        mixChannel (buffer.getWritePointer (channel), numSamples, channel);
        recoverFilters (static_cast<size_t> (channel & 1));
    }
}

// One non-finite value (in the input, or from a filter pushed past the float range) would
// otherwise stay in a filter's state and silence the channel with NaN for the rest of the
// session. Finite audio never takes this path.
void NoiseEngine::recoverFilters (size_t slot) noexcept
{
    for (auto* filter : { &bandPassFilters[slot], &peakFilters[slot] })
        if (! filter->isFinite())
            filter->reset();
}

void NoiseEngine::mixChannel (float* samples, int numSamples, int channel) noexcept
{
    const auto slot = static_cast<size_t> (channel & 1);
    auto& bandPass = bandPassFilters[slot];
    auto& peak = peakFilters[slot];
    const Colours colours { whiteScratch.getReadPointer (channel), pinkScratch.getReadPointer (channel),
                            brownScratch.getReadPointer (channel) };

    // noiseDb, tone and mix are read for every sample, so a change lands at the next one.
    for (int i = 0; i < numSamples; ++i)
    {
        const float noise = selectNoise (colours)[i];
        const float level = juce::Decibels::decibelsToGain (noiseDb.load (relaxed));
        const float scaledNoise = level * noise;
        const float wet = bandPass.processSample (scaledNoise);

        const float wetShare = mix.load (relaxed) / 100.0f;
        const float sum = (1.0f - wetShare) * samples[i] + wetShare * wet;
        samples[i] = peak.processSample (sum);
    }
}
