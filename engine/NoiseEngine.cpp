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

/** Stores a design unless it is the one the filter already runs, so that a filter held still
    runs on untouched. */
void applyDesign (juce::dsp::IIR::Filter<float>& filter, FilterHistory& history, const FilterDesign::Biquad& design) noexcept
{
    const auto* stored = filter.coefficients->getRawCoefficients();
    const bool same = stored[0] == design[0] && stored[1] == design[1] && stored[2] == design[2]
                   && stored[3] == design[4] && stored[4] == design[5];

    if (! same && FilterDesign::isFinite (design))
        history.retune (filter, design);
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
    if (newSampleRate > 0.0 && static_cast<float> (newSampleRate) < std::numeric_limits<float>::infinity())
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

    for (auto& history : bandPassHistories)
        history.clear();

    for (auto& history : peakHistories)
        history.clear();
}

float NoiseEngine::designFrequency() const noexcept
{
    const float half = 0.5f * sampleRate;
    const float frequency = freq.load (relaxed);
    return frequency < half ? frequency : capFrequencyRatio * sampleRate;
}

void NoiseEngine::updateFilters() noexcept
{
    const auto rate = static_cast<double> (sampleRate);

    for (size_t slot = 0; slot < bandPassFilters.size(); ++slot)
        applyDesign (bandPassFilters[slot],
                     bandPassHistories[slot],
                     FilterDesign::bandPass (rate, designFrequency(), width.load (relaxed)));

    for (size_t slot = 0; slot < peakFilters.size(); ++slot)
        applyDesign (peakFilters[slot],
                     peakHistories[slot],
                     FilterDesign::peak (rate,
                                         designFrequency(),
                                         width.load (relaxed),
                                         juce::Decibels::decibelsToGain (peakDb.load (relaxed))));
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
        mixChannel (buffer.getWritePointer (channel), numSamples, channel);
        recoverFilters (static_cast<size_t> (channel & 1));
    }
}

// One non-finite value (in the input, or from a filter pushed past the float range) would
// otherwise stay in a filter's state and silence the channel with NaN for the rest of the
// session. A filter's state is finite when its last two inputs and outputs are, so finite
// audio never takes this path.
void NoiseEngine::recoverFilters (size_t slot) noexcept
{
    if (! bandPassHistories[slot].isFinite())
    {
        bandPassFilters[slot].reset();
        bandPassHistories[slot].clear();
    }

    if (! peakHistories[slot].isFinite())
    {
        peakFilters[slot].reset();
        peakHistories[slot].clear();
    }
}

void NoiseEngine::mixChannel (float* samples, int numSamples, int channel) noexcept
{
    const auto slot = static_cast<size_t> (channel & 1);
    auto& bandPass = bandPassFilters[slot];
    auto& peak = peakFilters[slot];
    auto& bandPassHistory = bandPassHistories[slot];
    auto& peakHistory = peakHistories[slot];
    // Only the last two samples of the block become the filters' history.
    const int firstRemembered = numSamples - 2;
    const Colours colours { whiteScratch.getReadPointer (channel),
                            pinkScratch.getReadPointer (channel),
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

        if (i >= firstRemembered)
        {
            bandPassHistory.push (scaledNoise, wet);
            peakHistory.push (sum, samples[i]);
        }
    }
}
