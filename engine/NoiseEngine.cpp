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

void resizeScratch (juce::AudioBuffer<float>& scratch, int numChannels, int numSamples) noexcept
{
    // Keeps the storage when the block fits; only a larger block than ever before grows it.
    scratch.setSize (numChannels, numSamples, false, false, true);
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

void NoiseEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numSamples = buffer.getNumSamples();

    generateNoise (numChannels, numSamples);
    updateFilters();
    mixNoise (buffer);
}

void NoiseEngine::generateNoise (int numChannels, int numSamples) noexcept
{
    resizeScratch (whiteScratch, numChannels, numSamples);
    resizeScratch (pinkScratch, numChannels, numSamples);
    resizeScratch (brownScratch, numChannels, numSamples);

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
