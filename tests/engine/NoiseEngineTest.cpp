/*
 * Compares NoiseEngine with reference::Engine for exact equality when both start from the same
 * three seeds and get the same settings, rate and input blocks. Every such comparison follows the
 * same order: seed, apply settings, prepare, then process each block. Further tests check single
 * behaviours: per-sample reads of level, mix and tone under a flipping thread, stereo noise that
 * differs between channels, the dry and wet extremes of mix, peak gain, separate filter state per
 * channel slot, prepare keeping the noise running, empty buffers, filter designs against JUCE's
 * coefficient objects, finite output at range corners and after non-finite input, and redesign
 * after a single change.
 */
#include "EngineSeeding.h"
#include "RandomRewind.h"
#include "ReferenceNoiseEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <thread>

namespace
{
// The same seeds go to seedEngine and to the reference constructor, so both sets of generators
// start in the same state.
constexpr juce::int64 whiteSeed = 11, pinkSeed = 22, brownSeed = 33;

// nextFloat lies in [0, 1), so each sample lies in [-1, 1). A salt of 3 seeds the generator with
// 1003, which makes the input for each salt repeatable.
juce::AudioBuffer<float> makeInput (int channels, int samples, int salt)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (1000 + salt);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    return buffer;
}

// Brace initialisers follow this field order; for example, { -6, 0, 50, 800, 1, 0 } means noiseDb
// -6, tone 0, mix 50, freq 800, width 1 and peakDb 0.
struct Settings
{
    float noiseDb, tone, mix, freq, width, peakDb;
};

// Each chained assignment gives both engines the same value for every parameter, so neither engine
// can drift from the other through its settings.
void apply (const Settings& s, NoiseEngine& engine, reference::Engine& expected)
{
    engine.noiseDb = expected.noiseDb = s.noiseDb;
    engine.tone = expected.tone = s.tone;
    engine.mix = expected.mix = s.mix;
    engine.freq = expected.freq = s.freq;
    engine.width = expected.width = s.width;
    engine.peakDb = expected.peakDb = s.peakDb;
}

// Floats are compared exactly, and the first differing sample stops the helper with its channel
// and index.
void expectIdentical (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());
    for (int c = 0; c < actual.getNumChannels(); ++c)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

struct Case
{
    const char* label;
    int channels;
    int blockSize;
    int blocks;
    Settings settings;
};

// Without a printer the test names would carry the struct's raw bytes, the label's address
// among them, and change from build to build.
void PrintTo (const Case& c, std::ostream* os)
{
    *os << c.label;
}

/** A single-precision design as the framework's coefficient object stores it. */
juce::Array<float> asStored (const FilterDesign::Design& design)
{
    // The framework's float coefficient object holds only single precision, so a design that
    // claims to be precise would not be comparable.
    EXPECT_FALSE (design.precise);
    juce::Array<float> stored;
    for (double value : design.coefficients)
        stored.add (static_cast<float> (value));
    return stored;
}

// Each instance runs one Case through both engines for the given number of blocks.
class NoiseEngineMatchesReference : public ::testing::TestWithParam<Case> {};
} // namespace

TEST_P (NoiseEngineMatchesReference, BitForBit)
{
    const auto& param = GetParam();
    NoiseEngine engine;
    seedEngine (engine, whiteSeed, pinkSeed, brownSeed);
    reference::Engine expected (whiteSeed, pinkSeed, brownSeed);
    apply (param.settings, engine, expected);
    engine.prepare (48000.0);
    expected.prepare (48000.0);

    for (int block = 0; block < param.blocks; ++block)
    {
        SCOPED_TRACE (block);
        // Each block uses its index as the input salt, so the blocks differ from one another while
        // both engines receive identical copies.
        auto actualBuffer = makeInput (param.channels, param.blockSize, block);
        auto expectedBuffer = actualBuffer;
        engine.process (actualBuffer);
        expected.process (expectedBuffer);
        expectIdentical (actualBuffer, expectedBuffer);
    }
}

// The test names come from the labels through the lambda below, so they stay stable between
// builds.
INSTANTIATE_TEST_SUITE_P (
    Blocks, NoiseEngineMatchesReference,
    ::testing::Values (
        Case { "MonoWhiteDefaults", 1, 64, 20, { -6, 0, 50, 800, 1, 0 } },
        Case { "StereoPinkAcrossCounterWraps", 2, 512, 12, { -6, 1, 50, 800, 1, 6 } },
        Case { "StereoBrownAcrossBlockJoins", 2, 4096, 12, { 0, 2, 100, 2000, 4, 24 } },
        Case { "MonoSingleSamples", 1, 1, 300, { -36, 2, 25, 20, 0.1f, 12 } },
        Case { "StereoDryOnly", 2, 333, 5, { -6, 1, 0, 20000, 0.1f, 0 } },
        // More channels, then more samples, than the scratch was made for; the third channel
        // shares slot 0's filters.
        Case { "ThreeChannelsGrowTheScratch", 3, 64, 20, { -6, 2, 60, 1500, 2, 6 } },
        Case { "LongMonoBlocksGrowTheScratch", 1, 10000, 3, { -12, 1, 80, 300, 0.5f, 3 } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.label); });

TEST (NoiseEngine, NewEngineMatchesTheReferenceFromTheSeedsItStartedFrom)
{
    // The white generator makes no draw while the engine is built; the pink and the brown
    // source make 13 and 20001.
    NoiseEngine engine;
    // The white generator has made no construction draws, so its current seed is its starting
    // seed.
    const auto whiteStart = engine.whiteRandom.getSeed();
    // seedBefore is given the draw counts from the comment above, so the reference starts where
    // each generator started before the engine was built.
    const auto pinkStart = seedBefore (engine.pinkSource.random.getSeed(), 13);
    const auto brownStart = seedBefore (engine.brownSource.random.getSeed(), 20001);
    reference::Engine expected (whiteStart, pinkStart, brownStart);
    apply ({ -6, 1, 50, 800, 1, 6 }, engine, expected);
    engine.prepare (48000.0);
    expected.prepare (48000.0);

    for (int block = 0; block < 12; ++block)
    {
        SCOPED_TRACE (block);
        // Cycling the tone through 0, 1 and 2 across the blocks makes every colour's generator
        // take part.
        engine.tone = expected.tone = (float) (block % 3);
        auto actualBuffer = makeInput (2, 4096, block);
        auto expectedBuffer = actualBuffer;
        engine.process (actualBuffer);
        expected.process (expectedBuffer);
        expectIdentical (actualBuffer, expectedBuffer);
    }
}

namespace
{
/** A parameter that the mixing pass must read afresh for every sample, and two values of it
    that give different output. */
struct PerSampleParameter
{
    const char* label;
    // A pointer to one of the engine's atomic parameters, so the same helpers can serve level, mix
    // and tone.
    std::atomic<float> NoiseEngine::*parameter;
    float first, second;
};

/** One long mono block from a seeded engine at settings where each of the parameters matters;
    `during` is given the engine and a function that processes the block. */
template <typename During>
juce::AudioBuffer<float> processLongBlock (const PerSampleParameter& p, int numSamples, During&& during)
{
    // Every call builds an identical engine with identical input, so two runs can differ only
    // through the chosen parameter.
    NoiseEngine engine;
    seedEngine (engine, whiteSeed, pinkSeed, brownSeed);
    engine.noiseDb = 0.0f;
    engine.tone = 1.0f;
    engine.mix = 70.0f;
    engine.freq = 1000.0f;
    (engine.*p.parameter).store (p.first);
    engine.prepare (48000.0);

    auto buffer = makeInput (1, numSamples, 0);
    // The during callback decides what happens around the call to process.
    during (engine, [&] { engine.process (buffer); });
    return buffer;
}

juce::AudioBuffer<float> processHeldStill (const PerSampleParameter& p, float value, int numSamples)
{
    return processLongBlock (p, numSamples, [&] (NoiseEngine& engine, auto&& process)
    {
        (engine.*p.parameter).store (value);
        process();
    });
}

/** Processes the block while a second thread keeps switching the parameter between its two
    values, one switch each time it gets to run. */
juce::AudioBuffer<float> processWhileFlipping (const PerSampleParameter& p, int numSamples)
{
    return processLongBlock (p, numSamples, [&] (NoiseEngine& engine, auto&& process)
    {
        // stop and flips are atomics, so the two threads can read them without a data race.
        std::atomic<bool> stop { false };
        std::atomic<int> flips { 0 };
        std::thread flipper ([&] {
            for (bool second = true; ! stop.load(); second = ! second)
            {
                (engine.*p.parameter).store (second ? p.second : p.first, std::memory_order_relaxed);
                flips.fetch_add (1);
                // Gives the processing thread back its core at once on a machine with one.
                std::this_thread::yield();
            }
        });
        // Processing waits for the first flip, so switching is already under way before the block
        // starts.
        while (flips.load() == 0)
            std::this_thread::yield();
        process();
        stop = true;
        // The join must come before the engine, which belongs to processLongBlock, goes out of
        // scope, because the flipper writes to it.
        flipper.join();
    });
}

// Only channel 0 is compared, and both buffers are taken to have the same number of samples.
bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int i = 0; i < a.getNumSamples(); ++i)
        if (a.getSample (0, i) != b.getSample (0, i))
            return false;
    return true;
}
} // namespace

TEST (NoiseEngine, LevelMixAndToneAreReadForEverySample)
{
    const PerSampleParameter cases[] = { { "noiseDb", &NoiseEngine::noiseDb, 0.0f, -30.0f },
                                         { "mix", &NoiseEngine::mix, 0.0f, 100.0f },
                                         { "tone", &NoiseEngine::tone, 0.0f, 2.0f } };

    for (const auto& p : cases)
    {
        SCOPED_TRACE (p.label);

        // Read once per block, the value would be one of the two throughout, and the block would
        // equal one held still at that value whatever the timing. Read per sample, the block mixes
        // the two as soon as a switch lands inside its mixing pass. Only that landing depends on
        // the scheduler: on a single core the second thread runs only when the processing thread
        // is preempted, so the attempts grow the block until a time slice ends inside it.
        bool mixedWithinABlock = false;
        // The length starts at 16384 and doubles until it reaches 1 << 21 = 2097152 after seven
        // doublings; the remaining attempts run at that cap, up to 24 attempts in all.
        for (int attempt = 0, numSamples = 1 << 14; attempt < 24 && ! mixedWithinABlock; ++attempt)
        {
            SCOPED_TRACE (numSamples);
            const auto flipped = processWhileFlipping (p, numSamples);
            const auto heldAtFirst = processHeldStill (p, p.first, numSamples);
            const auto heldAtSecond = processHeldStill (p, p.second, numSamples);
            // If the two values gave the same output, nothing could show whether the block mixed
            // them.
            ASSERT_FALSE (identical (heldAtFirst, heldAtSecond));
            // A block that differs from both held-still blocks must have used both values within a
            // single call.
            mixedWithinABlock = ! identical (flipped, heldAtFirst) && ! identical (flipped, heldAtSecond);
            numSamples = std::min (2 * numSamples, 1 << 21);
        }
        EXPECT_TRUE (mixedWithinABlock);
    }
}

TEST (NoiseEngine, ToneChangeBetweenSamplesSwitchesColourAtTheNextSample)
{
    NoiseEngine engine;
    seedEngine (engine, whiteSeed, pinkSeed, brownSeed);
    reference::Engine expected (whiteSeed, pinkSeed, brownSeed);
    apply ({ -6, 0, 100, 800, 1, 0 }, engine, expected);
    engine.prepare (44100.0);
    expected.prepare (44100.0);

    // Values between the steps are truncated toward zero.
    const float tones[] = { 0, 1, 2, 1, 0, 2, 0.6f, 1.9f, 2.4f, 1.5f };
    // Each tone lasts seven one-sample blocks, so the ten tones repeat every 70 samples; for
    // example, i = 48 gives 48 / 7 = 6, which is tone 0.6.
    for (int i = 0; i < 700; ++i)
    {
        engine.tone = expected.tone = tones[(i / 7) % 10];
        auto actualBuffer = makeInput (1, 1, i);
        auto expectedBuffer = actualBuffer;
        engine.process (actualBuffer);
        expected.process (expectedBuffer);
        ASSERT_EQ (actualBuffer.getSample (0, 0), expectedBuffer.getSample (0, 0)) << "sample " << i;
    }
}

TEST (NoiseEngine, StereoChannelsCarryDifferentNoise)
{
    NoiseEngine engine;
    engine.mix = 100.0f;
    engine.prepare (48000.0);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    // The input is silence and mix is 100, so each channel holds only its noise.
    engine.process (buffer);

    int equal = 0;
    for (int i = 0; i < 512; ++i)
        equal += buffer.getSample (0, i) == buffer.getSample (1, i) ? 1 : 0;
    // Fewer than 5 of the 512 samples may coincide between the channels.
    EXPECT_LT (equal, 5);
}

TEST (NoiseEngine, MixZeroIsTheDryInputThroughANeutralPeakFilter)
{
    NoiseEngine engine;
    engine.mix = 0.0f;
    // A peak of 0 dB makes the peak filter neutral, so only rounding separates output from input,
    // and the 1e-5 tolerance allows for it.
    engine.peakDb = 0.0f;
    engine.prepare (48000.0);

    auto buffer = makeInput (2, 1024, 3);
    const auto dry = buffer;
    engine.process (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (buffer.getSample (c, i), dry.getSample (c, i), 1.0e-5f);
}

TEST (NoiseEngine, MixHundredReplacesTheDryInputWithNoise)
{
    NoiseEngine first, second;
    seedEngine (first, whiteSeed, pinkSeed, brownSeed);
    seedEngine (second, whiteSeed, pinkSeed, brownSeed);
    for (auto* engine : { &first, &second })
    {
        engine->mix = 100.0f;
        engine->prepare (48000.0);
    }

    // The two inputs differ, so identical outputs show that the dry signal plays no part at mix
    // 100.
    auto a = makeInput (2, 512, 1);
    auto b = makeInput (2, 512, 2);
    first.process (a);
    second.process (b);
    expectIdentical (a, b);
    // This check rules out two silent outputs, which would match trivially.
    EXPECT_GT (a.getMagnitude (0, 512), 0.0f);
}

TEST (NoiseEngine, PeakGainRaisesTheCentreFrequencyByItsDecibels)
{
    NoiseEngine engine;
    engine.mix = 0.0f;
    engine.peakDb = 12.0f;
    engine.freq = 1000.0f;
    engine.prepare (48000.0);

    constexpr int length = 48000;
    juce::AudioBuffer<float> buffer (1, length);
    for (int i = 0; i < length; ++i)
        buffer.setSample (0, i, std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) i / 48000.0f));
    engine.process (buffer);

    // Only the second half is measured, from sample 24000 for 24000 samples, after the filter has
    // settled; 12 dB corresponds to an amplitude of about 3.98.
    const float settled = buffer.getMagnitude (0, length / 2, length / 2);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (settled), 12.0f, 0.05f);
}

TEST (NoiseEngine, EachChannelSlotKeepsItsOwnFilterState)
{
    NoiseEngine engine;
    engine.mix = 0.0f;
    engine.peakDb = 24.0f;
    engine.prepare (48000.0);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // An impulse goes into channel 0 only; with mix 0 there is no noise, so channel 1 stays
    // exactly zero unless filter state leaks between the slots.
    buffer.setSample (0, 0, 1.0f);
    engine.process (buffer);

    EXPECT_GT (buffer.getMagnitude (0, 1, 255), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 256), 0.0f);
}

TEST (NoiseEngine, MonoRunsOnlySlotZeroFilters)
{
    NoiseEngine engine;
    engine.peakDb = 6.0f;
    engine.prepare (48000.0);
    auto buffer = makeInput (1, 512, 0);
    engine.process (buffer);

    // Slot 1's filters were never run on mono input, so a zero input still gives zero, while slot
    // 0's peak filter is still ringing from the block.
    EXPECT_EQ (engine.bandPassFilters[1].processSample (0.0f), 0.0f);
    EXPECT_EQ (engine.peakFilters[1].processSample (0.0f), 0.0f);
    EXPECT_NE (engine.peakFilters[0].processSample (0.0f), 0.0f);
}

TEST (NoiseEngine, PrepareRestsTheFiltersButTheNoiseContinues)
{
    NoiseEngine engine;
    seedEngine (engine, whiteSeed, pinkSeed, brownSeed);
    reference::Engine expected (whiteSeed, pinkSeed, brownSeed);
    apply ({ -6, 1, 50, 800, 1, 6 }, engine, expected);
    engine.prepare (44100.0);
    expected.prepare (44100.0);

    // Every colour is heard after a prepare, so a prepare that restarted any generator or
    // smoother would show.
    for (double rate : { 44100.0, 96000.0, 48000.0 })
    {
        for (float colour : { 0.0f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, tone " + juce::String (colour));
            // Each prepare is followed by every tone, so a restarted generator or smoother would
            // show as a mismatch with the reference.
            engine.prepare (rate);
            expected.prepare (rate);
            engine.tone = expected.tone = colour;
            auto actualBuffer = makeInput (2, 700, 5);
            auto expectedBuffer = actualBuffer;
            engine.process (actualBuffer);
            expected.process (expectedBuffer);
            expectIdentical (actualBuffer, expectedBuffer);
        }
    }
    // sampleRate is stored as a float and holds the rate of the last prepare.
    EXPECT_EQ (engine.sampleRate, 48000.0f);
}

TEST (NoiseEngine, EmptyBuffersAreUntouchedDrawNothingButRedesignTheFilters)
{
    NoiseEngine engine;
    engine.prepare (48000.0);

    const auto whiteSeedBefore = engine.whiteRandom.getSeed();
    const auto pinkSeedBefore = engine.pinkSource.random.getSeed();
    const auto brownSeedBefore = engine.brownSource.random.getSeed();

    engine.freq = 5000.0f;
    juce::AudioBuffer<float> noChannels (0, 64);
    // Even with no channels to process, the call still redesigns the filters from the new freq.
    engine.process (noChannels);

    const auto expectedCoefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeBandPass (48000.0, 5000.0f, 1.0f);
    // JUCE's array coefficients are ordered b0, b1, b2, a0, a1, a2, so this is b0 normalised by
    // a0, multiplied by the reciprocal of a0 exactly as the stored design is expected to be.
    EXPECT_EQ (engine.bandPassFilters[0].getDesign().coefficients[0], expectedCoefficients[0] * (1.0f / expectedCoefficients[3]));

    juce::AudioBuffer<float> noSamples (2, 0);
    engine.process (noSamples);

    // Neither of the empty buffers drew anything from the white, pink or brown generator.
    EXPECT_EQ (engine.whiteRandom.getSeed(), whiteSeedBefore);
    EXPECT_EQ (engine.pinkSource.random.getSeed(), pinkSeedBefore);
    EXPECT_EQ (engine.brownSource.random.getSeed(), brownSeedBefore);
}

TEST (NoiseEngine, ArrayCoefficientsEqualTheCoefficientObjectsTheyReplace)
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    NoiseEngine engine;

    for (double rate : { 22050.0, 44100.0, 96000.0 })
        for (float frequency : { 20.0f, 800.0f, 5015.0f, 10000.0f })
            for (float q : { 0.1f, 1.0f, 4.0f })
                for (float peak : { 0.0f, 6.5f, 24.0f })
                {
                    // The test sets sampleRate directly and calls updateFilters without prepare,
                    // so no processing runs between the 108 designs.
                    engine.sampleRate = (float) rate;
                    engine.freq = frequency;
                    engine.width = q;
                    engine.peakDb = peak;
                    engine.updateFilters();

                    const auto bandPass = Coefficients::makeBandPass (rate, frequency, q);
                    const auto peaking = Coefficients::makePeakFilter (rate, frequency, q, juce::Decibels::decibelsToGain (peak));
                    // Both channel slots must hold the same design.
                    for (size_t slot = 0; slot < 2; ++slot)
                    {
                        ASSERT_EQ (asStored (engine.bandPassFilters[slot].getDesign()), bandPass->coefficients);
                        ASSERT_EQ (asStored (engine.peakFilters[slot].getDesign()), peaking->coefficients);
                    }
                }
}

TEST (NoiseEngine, CornersOfTheRangesStayFiniteAndBoundedAtEverySampleRate)
{
    // The loops cover 7 rates and 2 values for each of the other 5 settings, 224 engines in all.
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (float frequency : { 20.0f, 20000.0f })
            for (float q : { 0.1f, 4.0f })
                for (float peak : { 0.0f, 24.0f })
                    for (float noise : { -36.0f, 0.0f })
                        for (float wetShare : { 0.0f, 100.0f })
                        {
                            SCOPED_TRACE (juce::String (rate) + " Hz, freq " + juce::String (frequency) + ", Q "
                                          + juce::String (q) + ", peak " + juce::String (peak) + ", noise "
                                          + juce::String (noise) + ", mix " + juce::String (wetShare));
                            NoiseEngine engine;
                            engine.freq = frequency;
                            engine.width = q;
                            engine.peakDb = peak;
                            engine.noiseDb = noise;
                            engine.mix = wetShare;
                            engine.tone = 2.0f;
                            engine.prepare (rate);

                            float peakLevel = 0.0f;
                            for (int block = 0; block < 8; ++block)
                            {
                                auto buffer = makeInput (2, 2048, block);
                                engine.process (buffer);
                                for (int c = 0; c < 2; ++c)
                                    for (int i = 0; i < 2048; ++i)
                                        ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
                                // Only channel 0's magnitude feeds the bound; channel 1 is checked
                                // only for finiteness.
                                peakLevel = std::max (peakLevel, buffer.getMagnitude (0, 2048));
                            }
                            // Input within +-1, noise within +-1 before its filter, and a peak
                            // filter of at most +24 dB (about 15.9 times).
                            EXPECT_LT (peakLevel, 64.0f);
                        }
}

TEST (NoiseEngine, NonFiniteInputDoesNotPoisonTheBlocksAfterIt)
{
    const float poisons[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity() };

    for (float poison : poisons)
        for (int position : { 0, 100, 511 })
        {
            SCOPED_TRACE (juce::String (poison) + " at sample " + juce::String (position));
            NoiseEngine engine;
            engine.peakDb = 12.0f;
            engine.prepare (48000.0);

            auto bad = makeInput (2, 512, 1);
            // The poison goes into channel 0 at its first, a middle and its last sample.
            bad.setSample (0, position, poison);
            engine.process (bad);

            for (int block = 0; block < 4; ++block)
            {
                auto good = makeInput (2, 512, 2 + block);
                engine.process (good);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (good.getSample (c, i))) << "block " << block << " channel " << c;
            }
        }
}

TEST (NoiseEngine, AChangeOfFreqWidthOrPeakAloneRedesignsTheFilters)
{
    struct Change
    {
        const char* label;
        std::function<void (NoiseEngine&)> apply;
        float freq, width, peakDb;
    };
    const Change changes[] = {
        { "freq", [] (NoiseEngine& e) { e.freq = 1200.0f; }, 1200.0f, 1.0f, 6.0f },
        { "width", [] (NoiseEngine& e) { e.width = 2.5f; }, 800.0f, 2.5f, 6.0f },
        { "peak", [] (NoiseEngine& e) { e.peakDb = 9.0f; }, 800.0f, 1.0f, 9.0f },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.label);
        NoiseEngine engine;
        engine.freq = 800.0f;
        engine.peakDb = 6.0f;
        engine.prepare (48000.0);

        change.apply (engine);
        // Processing an empty block is enough to trigger a redesign, as the empty-buffer test
        // above shows.
        juce::AudioBuffer<float> empty (2, 0);
        engine.process (empty);
        for (size_t slot = 0; slot < 2; ++slot)
        {
            // The expected designs keep the untouched fields at 800 Hz, width 1 and 6 dB and
            // replace only the changed one.
            EXPECT_EQ (engine.bandPassFilters[slot].getDesign(), FilterDesign::bandPass (48000.0, change.freq, change.width));
            EXPECT_EQ (engine.peakFilters[slot].getDesign(),
                       FilterDesign::peak (48000.0, change.freq, change.width, juce::Decibels::decibelsToGain (change.peakDb)));
        }
    }
}
