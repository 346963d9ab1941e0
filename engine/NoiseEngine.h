#pragma once

#include "BrownNoiseSource.h"
#include "CrossfadedFilter.h"
#include "NoiseSmoother.h"
#include "PinkNoiseSource.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <limits>

/** The signal path between the input gain and the output gain: generates white, pink and
    brown noise, band-passes the selected colour around `freq`, crossfades it with the dry
    input by `mix` and runs the sum through a peak filter at the same frequency and width.

    Real-time safe: once it has run at a given block size, process() neither allocates nor
    locks. The parameter block is written from any thread and read on the audio thread, each
    field on its own, with relaxed ordering. */
class NoiseEngine
{
public:
    NoiseEngine();

    /** Stores the sample rate, brings the four filters to rest and designs them anew. A rate
        that is not a positive number (a host error) keeps the rate the engine had. */
    void prepare (double newSampleRate);

    /** Mixes noise into the buffer in place.

        Not noexcept: a block with more channels or samples than any before it (and than the
        reserved size) grows the scratch buffers, and if that allocation fails its
        std::bad_alloc propagates to the caller rather than ending the host's process. Blocks
        that fit never allocate and never throw. */
    void process (juce::AudioBuffer<float>& buffer);

    /** Designs both band-pass and both peak filters from the current parameter block. A filter
        whose design changes fades to it over `fadeSeconds` (see CrossfadedFilter); a design
        that cannot be made (a frequency or width of zero, say) leaves the filter as it was. */
    void updateFilters() noexcept;

    /** How long a filter takes to fade from one design to the next. */
    static constexpr double fadeSeconds = 0.005;

    /** Blocks up to this size never make the scratch buffers grow. */
    static constexpr int reservedChannels = 2;
    static constexpr int reservedSamples = 8192;

    /** The frequency the filters are designed at: `freq`, up to this fraction of the sample
        rate. Above it (the top of the range at rates below 40 kHz) no design exists at half
        the rate, and those just under it are so ill-conditioned that a neutral peak filter
        rounds into a resonance of 70 dB; the highest frequency at which the designs keep the
        gains they are made for is used instead. */
    static constexpr float capFrequencyRatio = 0.4995f;
    float designFrequency() const noexcept;

    float sampleRate = 44100.0f;

    // The parameter block, in the units and order of the plug-in's parameters.
    std::atomic<float> noiseDb { -6.0f };
    std::atomic<float> tone { 0.0f };
    std::atomic<float> mix { 50.0f };
    std::atomic<float> freq { 20.0f };
    std::atomic<float> width { 1.0f };
    std::atomic<float> peakDb { 0.0f };
    std::atomic<float> inputGainDb { 0.0f };
    std::atomic<float> outputGainDb { 0.0f };

    juce::Random whiteRandom;
    PinkNoiseSource pinkSource;
    BrownNoiseSource brownSource;
    NoiseSmoother whiteSmoother;
    NoiseSmoother pinkSmoother;
    NoiseSmoother brownSmoother;

    std::array<CrossfadedFilter, 2> bandPassFilters;
    std::array<CrossfadedFilter, 2> peakFilters;

private:
    /** One channel of the three scratch buffers. */
    struct Colours
    {
        const float* white;
        const float* pink;
        const float* brown;
    };

    void recoverFilters (size_t slot) noexcept;
    void growScratch (int numChannels, int numSamples);
    void generateNoise (int numChannels, int numSamples) noexcept;
    void mixNoise (juce::AudioBuffer<float>& buffer) noexcept;
    void mixChannel (float* samples, int numSamples, int channel) noexcept;
    /** The channel's noise of the colour that `tone` selects now. */
    const float* selectNoise (const Colours& colours) const noexcept;

    /** What the filters were last designed from; a NaN rate until the first design. */
    struct DesignSettings
    {
        float sampleRate = std::numeric_limits<float>::quiet_NaN();
        float frequency = 0.0f, q = 0.0f, gainFactor = 0.0f;

        bool operator== (const DesignSettings& other) const noexcept
        {
            return sampleRate == other.sampleRate && frequency == other.frequency && q == other.q &&
                   gainFactor == other.gainFactor;
        }
    };

    DesignSettings designed;
    juce::AudioBuffer<float> whiteScratch;
    juce::AudioBuffer<float> pinkScratch;
    juce::AudioBuffer<float> brownScratch;
};
