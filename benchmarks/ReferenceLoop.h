#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

/** The noise engine's work written out as one plain loop per channel: the floor that the engine
    is measured against.

    Per sample it does what the engine does: one white draw, one pink Voss-McCartney step, one
    step of the brown leaky walk (spread one step per sample, normalised on reading), three
    smoothers, one decibel-to-gain power, a band-pass and a peak biquad in transposed direct
    form II, and the crossfade, with noiseDb, tone and mix read afresh for every sample. The
    four coefficient sets are designed once per block. There are no objects per stage and no
    calls per stage beyond the random generator's, so whatever the engine costs beyond this is
    the price of its structure. Its output is not meant to match the engine's bit for bit. */
class ReferenceLoop
{
public:
    ReferenceLoop();

    void prepare (double newSampleRate);
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Where the brown walk is read next: it falls back to 0 when a new walk block begins. */
    size_t brownReadPosition() const noexcept { return static_cast<size_t> (brownRead); }

    std::atomic<float> noiseDb { -6.0f };
    std::atomic<float> tone { 0.0f };
    std::atomic<float> mix { 50.0f };
    std::atomic<float> freq { 800.0f };
    std::atomic<float> width { 1.0f };
    std::atomic<float> peakDb { 0.0f };

    static constexpr int brownBlockLength = 20000;
    static constexpr int smootherLength = 4;

    /** Transposed direct form II state and normalised coefficients b0 b1 b2 a1 a2. */
    struct Biquad
    {
        std::array<float, 5> c {};
        float s0 = 0.0f;
        float s1 = 0.0f;
    };

    /** Four-value running average followed by a one-pole DC blocker. */
    struct Smoother
    {
        std::array<float, smootherLength> window {};
        int filled = 0;
        int oldest = 0;
        float sum = 0.0f;
        float lastInput = 0.0f;
        float lastOutput = 0.0f;
    };

private:
    void designFilters() noexcept;
    void processChannel (float* samples, int numSamples, Biquad& bandPass, Biquad& peak) noexcept;
    float nextPink() noexcept;
    float nextBrown() noexcept;

    float sampleRate = 48000.0f;

    juce::Random whiteRandom;
    juce::Random pinkRandom;
    juce::Random brownRandom;

    std::array<float, 12> pinkRows {};
    float pinkSum = 0.0f;
    int pinkCounter = 0;

    /** Two blocks of blockLength + 1 raw walk values: the one being read and the one being walked. */
    std::array<std::vector<float>, 2> brownBlocks;
    int brownCurrent = 0;
    int brownRead = 0;
    int brownWritten = 0;
    float brownMin = 0.0f, brownMax = 0.0f;
    float brownNextMin = 0.0f, brownNextMax = 0.0f;

    Smoother whiteSmoother, pinkSmoother, brownSmoother;
    std::array<Biquad, 2> bandPassFilters;
    std::array<Biquad, 2> peakFilters;
};
