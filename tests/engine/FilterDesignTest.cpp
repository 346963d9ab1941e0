#include "FilterDesign.h"
#include "NoiseEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

namespace
{
using Coefficients = FilterDesign::Coefficients;
using SingleDesign = juce::dsp::IIR::ArrayCoefficients<float>;
using DoubleDesign = juce::dsp::IIR::ArrayCoefficients<double>;

constexpr double pi = juce::MathConstants<double>::pi;
const double rates[] = { 8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
const double oneDecibel = std::pow (10.0, 1.0 / 20.0);

/** What the framework's coefficient object stores for a single-precision design: each value
    times 1 / a0, in single precision. */
Coefficients storedAsTheFrameworkWould (const std::array<float, 6>& design)
{
    const float a0Inverse = 1.0f / design[3];
    return { design[0] * a0Inverse, design[1] * a0Inverse, design[2] * a0Inverse, design[4] * a0Inverse,
             design[5] * a0Inverse };
}

double magnitudeAt (const Coefficients& d, double omega)
{
    const auto z = std::polar (1.0, -omega);
    return std::abs ((d[0] + d[1] * z + d[2] * z * z) / (1.0 + d[3] * z + d[4] * z * z));
}

/** The largest magnitude found by evaluating the response directly: on an even grid over the
    band, and densely (in relative steps of 2e-4 over three decades each way) around the centre
    and around half the rate, where the sharp features are. */
double largestMagnitudeBySearch (const Coefficients& d, double centre)
{
    double largest = 0.0;
    const auto consider = [&] (double omega)
    {
        if (omega >= 0.0 && omega <= pi)
            largest = std::max (largest, magnitudeAt (d, omega));
    };
    for (int k = 0; k <= 4000; ++k)
        consider (pi * k / 4000.0);
    for (int k = -15000; k <= 15000; ++k)
    {
        const double ratio = std::pow (10.0, k * 2.0e-4);
        consider (centre * ratio);
        consider (pi - (pi - centre) * ratio);
    }
    return largest;
}

/** Whole hertz over the range, as the parameter takes them, through the engine's cap: each
    frequency the engine designs at for this rate, once. */
std::vector<float> designFrequencies (double rate)
{
    NoiseEngine engine;
    engine.prepare (rate);
    std::vector<float> designed;
    for (int hertz = 20; hertz <= 20000; ++hertz)
    {
        engine.freq = (float) hertz;
        if (designed.empty() || designed.back() != engine.designFrequency())
            designed.push_back (engine.designFrequency());
    }
    return designed;
}

struct Scan
{
    long designs = 0, precise = 0;
    double worstExcessDb = 0.0;
};

/** Checks one design as the engine would run it against the framework's single-precision
    design and the gain it is made for. */
void check (Scan& scan, const FilterDesign::Design& design, const std::array<float, 6>& single, double designedGain)
{
    ++scan.designs;
    scan.precise += design.precise ? 1 : 0;
    ASSERT_TRUE (FilterDesign::isStable (design.coefficients));

    const double largest = FilterDesign::largestGain (design.coefficients);
    scan.worstExcessDb = std::max (scan.worstExcessDb, 20.0 * std::log10 (largest / designedGain));
    ASSERT_LE (largest, designedGain * oneDecibel) << (design.precise ? "double" : "single") << " precision";

    const auto stored = storedAsTheFrameworkWould (single);
    const bool singleHolds =
        FilterDesign::isStable (stored) && FilterDesign::largestGain (stored) <= designedGain * oneDecibel;
    ASSERT_EQ (design.precise, ! singleHolds);
    if (singleHolds)
    {
        ASSERT_EQ (design.coefficients, stored) << "a single-precision design that holds is kept bit for bit";
    }
}

/** Every whole-hertz frequency and every width the parameters take, for the band-pass and for
    peak filters from neutral to the top of the range. */
Scan scanRate (double rate)
{
    Scan scan;
    for (float f : designFrequencies (rate))
        for (int hundredths = 10; hundredths <= 400; ++hundredths)
        {
            const float q = (float) hundredths / 100.0f;
            check (scan, FilterDesign::bandPass (rate, f, q), SingleDesign::makeBandPass (rate, f, q), 1.0);

            for (float peakDb : { 0.0f, 0.01f, 0.5f, 24.0f })
            {
                const float gain = juce::Decibels::decibelsToGain (peakDb);
                check (scan, FilterDesign::peak (rate, f, q, gain), SingleDesign::makePeakFilter (rate, f, q, gain),
                       std::max (1.0, (double) gain));
            }

            if (::testing::Test::HasFatalFailure())
            {
                ADD_FAILURE() << rate << " Hz, freq " << f << ", width " << q;
                return scan;
            }
        }
    return scan;
}
} // namespace

TEST (FilterDesign, LargestGainIsTheLargestMagnitudeOfTheResponse)
{
    // Random designs over the whole range, the cap near half the rate and the bottom of the
    // range at the highest rates among them, each against a direct search of its response.
    juce::Random random (5);
    for (int i = 0; i < 200; ++i)
    {
        const double rate = rates[random.nextInt ((int) std::size (rates))];
        const float f = juce::jmin ((float) (20.0 * std::pow (1000.0, random.nextDouble())),
                                    NoiseEngine::capFrequencyRatio * (float) rate);
        const float q = 0.1f + 3.9f * random.nextFloat();
        const float peakDb = 24.0f * random.nextFloat() * random.nextFloat();
        SCOPED_TRACE (juce::String (rate) + " Hz, freq " + juce::String (f) + ", width " + juce::String (q) +
                      ", peak " + juce::String (peakDb));

        for (const auto& design : { FilterDesign::bandPass (rate, f, q),
                                    FilterDesign::peak (rate, f, q, juce::Decibels::decibelsToGain (peakDb)),
                                    FilterDesign::Design { storedAsTheFrameworkWould (SingleDesign::makePeakFilter (
                                        rate, f, q, juce::Decibels::decibelsToGain (peakDb))) } })
        {
            const double searched = largestMagnitudeBySearch (design.coefficients, 2.0 * pi * f / rate);
            const double exact = FilterDesign::largestGain (design.coefficients);
            // The search can only miss the top, never pass it (beyond rounding).
            EXPECT_GE (exact, searched * (1.0 - 1.0e-6));
            EXPECT_LE (exact, searched * 1.001);
        }
    }
}

TEST (FilterDesign, EveryReachableDesignStaysWithinOneDecibelOfTheGainItIsMadeFor)
{
    // One thread per rate: about 60 million designs in all.
    std::vector<Scan> scans (std::size (rates));
    std::vector<std::thread> threads;
    for (size_t r = 0; r < std::size (rates); ++r)
        threads.emplace_back ([&scans, r] { scans[r] = scanRate (rates[r]); });
    for (auto& thread : threads)
        thread.join();

    for (size_t r = 0; r < std::size (rates); ++r)
        std::cout << rates[r] << " Hz: " << scans[r].precise << " of " << scans[r].designs
                  << " designs in double precision; largest gain at most " << scans[r].worstExcessDb
                  << " dB above the designed gain\n";
}

TEST (FilterDesign, WhereSinglePrecisionFailsTheDesignRunsInDouble)
{
    struct Case
    {
        const char* label;
        double rate;
        float freq, q, peakDb;
    };
    const Case cases[] = {
        // Unstable as stored: a pole outside the unit circle.
        { "band-pass at 20 Hz, 384 kHz", 384000.0, 20.01f, 4.0f, -1.0f },
        // Stable, but a 0.5 dB peak that rounding turns into a boost of several decibels.
        { "small peak low at 384 kHz", 384000.0, 25.0f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const float gain = juce::Decibels::decibelsToGain (c.peakDb);
        const auto single =
            storedAsTheFrameworkWould (c.peakDb < 0 ? SingleDesign::makeBandPass (c.rate, c.freq, c.q)
                                                    : SingleDesign::makePeakFilter (c.rate, c.freq, c.q, gain));
        const double designedGain = c.peakDb < 0 ? 1.0 : gain;
        EXPECT_FALSE (FilterDesign::isStable (single) &&
                      FilterDesign::largestGain (single) <= designedGain * oneDecibel);

        const auto design = c.peakDb < 0 ? FilterDesign::bandPass (c.rate, c.freq, c.q)
                                         : FilterDesign::peak (c.rate, c.freq, c.q, gain);
        EXPECT_TRUE (design.precise);
        const auto exact = c.peakDb < 0 ? DoubleDesign::makeBandPass (c.rate, c.freq, c.q)
                                        : DoubleDesign::makePeakFilter (c.rate, c.freq, c.q, gain);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ (design.coefficients[i], exact[i < 3 ? i : i + 1] / exact[3]);
    }
}

TEST (FilterDesign, DesignsThatCannotBeMadeAreReportedNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::bandPass (0.0, 800.0f, 1.0f).coefficients));
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::bandPass (48000.0, nan, 1.0f).coefficients));
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::peak (48000.0, 800.0f, 0.0f, 2.0f).coefficients));
    EXPECT_TRUE (FilterDesign::isFinite (FilterDesign::peak (48000.0, 800.0f, 1.0f, 2.0f).coefficients));
}

TEST (NoiseEngineDesignCap, FrequenciesBelowTheCapAreDesignedAsTheyAreAndTheRestAtTheCap)
{
    for (double rate : { 8000.0, 11025.0, 22050.0, 32000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        NoiseEngine engine;
        engine.width = 3.74f;
        engine.peakDb = 0.5f;
        engine.prepare (rate);

        const float cap = NoiseEngine::capFrequencyRatio * (float) rate;
        for (float f : { 0.49f * (float) rate, std::nextafter (cap, 0.0f) })
        {
            engine.freq = f;
            EXPECT_EQ (engine.designFrequency(), f) << "below the cap the design is the one asked for";
        }

        // From the cap up, including the band just under half the rate, where single precision
        // turned a 0.5 dB peak into a boost of 20 dB.
        for (float f : { cap, std::nextafter (0.5f * (float) rate, 0.0f), 0.5f * (float) rate, 20000.0f })
        {
            engine.freq = f;
            EXPECT_EQ (engine.designFrequency(), cap);
            engine.updateFilters();
            EXPECT_EQ (engine.peakFilters[0].getDesign(),
                       FilterDesign::peak (rate, cap, 3.74f, juce::Decibels::decibelsToGain (0.5f)));
        }
    }
}
