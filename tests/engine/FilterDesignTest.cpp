#include "FilterDesign.h"
#include "NoiseEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using Biquad = FilterDesign::Biquad;
using SingleDesign = juce::dsp::IIR::ArrayCoefficients<float>;
using DoubleDesign = juce::dsp::IIR::ArrayCoefficients<double>;

const double rates[] = { 8000, 11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
const float peakGains[] = { 1.0f, 15.848932f }; // 0 dB and 24 dB, the ends of "peak"

/** What the framework's coefficient object stores for a design: each value times 1 / a0. */
Biquad storedAsTheFrameworkWould (const std::array<float, 6>& design)
{
    const float a0Inverse = 1.0f / design[3];
    Biquad stored {};
    for (size_t i = 0; i < 6; ++i)
        stored[i] = i == 3 ? 1.0f : design[i] * a0Inverse;
    return stored;
}

/** The stability triangle, decided exactly on the stored floats. */
bool insideTriangle (const Biquad& d)
{
    const double a1 = d[4], a2 = d[5];
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}

double magnitudeAt (const Biquad& d, double omega)
{
    const auto z = std::polar (1.0, -omega);
    const auto numerator = (double) d[0] + (double) d[1] * z + (double) d[2] * z * z;
    const auto denominator = 1.0 + (double) d[4] * z + (double) d[5] * z * z;
    return std::abs (numerator / denominator);
}

double magnitudeAt (const std::array<double, 6>& d, double omega)
{
    const auto z = std::polar (1.0, -omega);
    return std::abs ((d[0] + d[1] * z + d[2] * z * z) / (d[3] + d[4] * z + d[5] * z * z));
}

/** A logarithmic grid over the whole range, then the bottom again in 0.01 Hz steps (where the
    highest rates put both poles within a hair of z = 1), then the floats just under half the
    rate where that lies inside the range. */
std::vector<float> frequencyGrid (double rate)
{
    std::vector<float> grid;
    for (int k = 0; k <= 1000; ++k)
        grid.push_back (20.0f * std::pow (1000.0f, (float) k / 1000.0f));
    for (int k = 0; k <= 500; ++k)
        grid.push_back (20.0f + 0.01f * (float) k);

    float belowHalf = 0.5f * (float) rate;
    for (int step = 0; step < 48; ++step)
    {
        belowHalf = std::nextafter (belowHalf, 0.0f);
        if (belowHalf <= 20000.0f)
            grid.push_back (belowHalf);
    }
    return grid;
}

/** The frequencies the engine designs at for this rate: what `freq` gives after the cap. */
std::vector<float> designFrequencies (double rate)
{
    NoiseEngine engine;
    engine.prepare (rate);
    std::vector<float> designed;
    for (float f : frequencyGrid (rate))
    {
        engine.freq = f;
        designed.push_back (engine.designFrequency());
    }
    return designed;
}

struct Scan
{
    long designs = 0, mended = 0;
    double worstCentreShiftDb = 0;
};

void check (Scan& scan, const Biquad& design, const std::array<float, 6>& part, const std::array<double, 6>& exact,
            double omega, float gainFactor)
{
    ++scan.designs;
    ASSERT_TRUE (insideTriangle (design)) << "a1 " << design[4] << " a2 " << design[5];

    const auto partStored = storedAsTheFrameworkWould (part);
    if (insideTriangle (partStored))
    {
        ASSERT_EQ (design, partStored) << "a stable design must be kept bit for bit";
        return;
    }

    ++scan.mended;
    if (gainFactor == 1.0f)
    {
        // A neutral peak filter stays an exact pole-zero cancellation.
        ASSERT_EQ (design[0], 1.0f);
        ASSERT_EQ (design[1], design[4]);
        ASSERT_EQ (design[2], design[5]);
    }
    if (omega < 0.9 * juce::MathConstants<double>::pi)
        scan.worstCentreShiftDb = std::max (scan.worstCentreShiftDb,
                                            std::abs (20.0 * std::log10 (magnitudeAt (design, omega) / magnitudeAt (exact, omega))));
}
} // namespace

TEST (FilterDesign, EveryDesignIsStableAsStoredAndStableOnesAreKeptBitForBit)
{
    for (double rate : rates)
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        Scan scan;

        for (float f : designFrequencies (rate))
        {
            const double omega = juce::MathConstants<double>::twoPi * f / rate;
            for (int hundredths = 10; hundredths <= 400; ++hundredths)
            {
                const float q = (float) hundredths / 100.0f;
                check (scan, FilterDesign::bandPass (rate, f, q), SingleDesign::makeBandPass (rate, f, q),
                       DoubleDesign::makeBandPass (rate, f, q), omega, 0.0f);

                for (float gain : peakGains)
                    check (scan, FilterDesign::peak (rate, f, q, gain), SingleDesign::makePeakFilter (rate, f, q, gain),
                           DoubleDesign::makePeakFilter (rate, f, q, gain), omega, gain);

                if (HasFatalFailure())
                    FAIL() << "freq " << f << " width " << q;
            }
        }

        // Away from half the rate a mended design is the nearest stable one to the exact
        // design: its centre gain stays within 10 dB of it (the framework's own stable designs
        // next to them are off by up to 15 dB at these ratios).
        EXPECT_LT (scan.worstCentreShiftDb, 10.0);
        std::cout << rate << " Hz: " << scan.mended << " of " << scan.designs << " designs mended, centre gain within "
                  << scan.worstCentreShiftDb << " dB of the exact design\n";
    }
}

TEST (FilterDesign, HighestRatesBottomOfTheRangeAreMendedNotLeftUnstable)
{
    // The case a host found: 20 Hz at 384 kHz, width 4, as the framework designs it in single precision.
    const auto part = storedAsTheFrameworkWould (SingleDesign::makeBandPass (384000.0, 20.01f, 4.0f));
    ASSERT_FALSE (insideTriangle (part));
    EXPECT_TRUE (insideTriangle (FilterDesign::bandPass (384000.0, 20.01f, 4.0f)));
}

TEST (FilterDesign, DesignsThatCannotBeMadeAreReportedNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::bandPass (0.0, 800.0f, 1.0f)));
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::bandPass (48000.0, nan, 1.0f)));
    EXPECT_FALSE (FilterDesign::isFinite (FilterDesign::peak (48000.0, 800.0f, 0.0f, 2.0f)));
    EXPECT_TRUE (FilterDesign::isFinite (FilterDesign::peak (48000.0, 800.0f, 1.0f, 2.0f)));
}

TEST (NoiseEngineDesignCap, FrequenciesBelowHalfTheRateAreDesignedAsTheyAreAndTheRestAtTheCap)
{
    for (double rate : { 8000.0, 11025.0, 22050.0, 32000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        NoiseEngine engine;
        engine.width = 4.0f;
        engine.peakDb = 24.0f;
        engine.prepare (rate);

        const float half = 0.5f * (float) rate;
        const float cap = NoiseEngine::capFrequencyRatio * (float) rate;

        for (float f : { 0.49f * (float) rate, cap, std::nextafter (half, 0.0f) })
        {
            engine.freq = f;
            EXPECT_EQ (engine.designFrequency(), f) << "below half the rate the design is the one asked for";
        }

        for (float f : { half, std::nextafter (half, 1.0e6f), 20000.0f })
        {
            engine.freq = f;
            EXPECT_EQ (engine.designFrequency(), cap);
            engine.updateFilters();
            const auto expected = FilterDesign::bandPass (rate, cap, 4.0f);
            const auto* stored = engine.bandPassFilters[0].coefficients->getRawCoefficients();
            EXPECT_EQ (stored[3], expected[4]);
            EXPECT_EQ (stored[4], expected[5]);
            EXPECT_TRUE (insideTriangle (storedAsTheFrameworkWould (SingleDesign::makeBandPass (rate, cap, 4.0f))))
                << "the cap lies where the single-precision design needs no mending";
        }
    }
}

TEST (NoiseEngineDesignCap, TheCapKeepsEveryDesignedGainAtEveryRate)
{
    for (double rate : rates)
        for (float q : { 0.1f, 0.7f, 1.0f, 2.5f, 4.0f })
            for (float gain : peakGains)
            {
                SCOPED_TRACE (juce::String (rate) + " Hz, width " + juce::String (q) + ", gain " + juce::String (gain));
                const float cap = NoiseEngine::capFrequencyRatio * (float) rate;
                const auto peak = FilterDesign::peak (rate, cap, q, gain);
                const auto bandPass = FilterDesign::bandPass (rate, cap, q);

                const double centre = juce::MathConstants<double>::twoPi * cap / rate;
                double peakMax = magnitudeAt (peak, centre), bandPassMax = magnitudeAt (bandPass, centre);
                for (int k = 1; k < 4000; ++k)
                {
                    const double omega = juce::MathConstants<double>::pi * k / 4000.0;
                    peakMax = std::max (peakMax, magnitudeAt (peak, omega));
                    bandPassMax = std::max (bandPassMax, magnitudeAt (bandPass, omega));
                }
                EXPECT_NEAR (peakMax, gain, 0.02 * gain);
                EXPECT_NEAR (bandPassMax, 1.0, 0.02);
            }
}
