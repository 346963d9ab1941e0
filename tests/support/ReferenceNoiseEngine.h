/*
 * Gives literal, explicitly seeded versions of the pink and brown generators, the smoother and the
 * filter chain, against which the real engine is compared. For each block, Engine first draws
 * white, pink and brown values for every sample of every channel, passing each through its own
 * Smoother. Only then does it rebuild the filter coefficients, pick one colour by tone, apply
 * noise gain and the band-pass, mix with the dry input by mix and run the peak filter. All three
 * generators advance on every sample whatever tone is, so the draw sequence depends only on the
 * seeds and the block sizes.
 */
#pragma once

// A deliberately literal implementation of the noise engine's algorithms (a whole brown block
// generated and normalised at once, a deque for the averaging window, coefficient objects made
// anew for every block), seeded explicitly. The real engine must give the same values bit for bit.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace reference
{
/** A product rounded to float before anything is added to it. The compiler may not fuse it
    into a multiply-add (it passes through memory), so the reference keeps the specified order
    even in a build that contracts a*b+c, and the engine is held to it there too. */
inline float product (float a, float b)
{
    // The volatile store and reload forces the product to be rounded to float before any addition
    // uses it.
    volatile float rounded = a * b;
    return rounded;
}

struct Pink
{
    // Construction uses 13 draws: twelve for the rows, then one for runningSum.
    explicit Pink (juce::int64 seed) : random (seed)
    {
        for (int i = 0; i < 12; ++i)
            rows.push_back (random.nextFloat());
        runningSum = random.nextFloat();
    }

    float next()
    {
        // The counter wraps at 4096, and on the wrap to zero no row changes; only r2 is drawn.
        counter = (counter + 1) & 0xFFF;
        if (counter != 0)
        {
            int k = 0;
            // k is the index of the counter's lowest set bit. For example, counter 1 gives row 0,
            // 2 gives row 1, 12 gives row 2. Any counter below 4096 gives an index of at most 11,
            // within the 12 rows.
            while (((counter >> k) & 1) == 0)
                ++k;
            const float d = runningSum - rows[(size_t) k];
            const float r = random.nextFloat();
            runningSum = r + d;
            rows[(size_t) k] = r;
        }
        const float r2 = random.nextFloat();
        // The scale is a multiply by the rounded constant 1/13, not a division, which can round
        // differently.
        return (r2 + runningSum) * (1.0f / 13.0f);
    }

    juce::Random random;
    std::vector<float> rows;
    float runningSum = 0;
    int counter = 0;
};

struct Brown
{
    // Construction draws one start value, then 20000 more inside generateBlock, and begins reading
    // at position 0.
    explicit Brown (juce::int64 seed) : random (seed)
    {
        generateBlock (random.nextFloat());
        position = 0;
    }

    void generateBlock (float start)
    {
        // raw holds 20001 values: the start value and 20000 steps of 0.95·previous + 2u − 1, each
        // product rounded first.
        raw.clear();
        block.clear();
        raw.push_back (start);
        for (int i = 0; i < 20000; ++i)
        {
            const float u = random.nextFloat();
            raw.push_back ((product (raw.back(), 0.95f) + product (2.0f, u)) - 1.0f);
        }
        highest = *std::max_element (raw.begin(), raw.end());
        lowest = *std::min_element (raw.begin(), raw.end());
        for (float v : raw)
        {
            // Values are mapped from the block's range onto [-1, 1], then scaled by 0.8 in double.
            // For example, with lowest −2 and highest 2, v = 2 gives t = 4/4 − 1 = 1 and a stored
            // 0.8.
            const float t = (2.0f * (v - lowest)) / (highest - lowest) - 1.0f;
            block.push_back ((float) ((double) t * 0.8));
        }
    }

    float next()
    {
        if (position >= block.size())
        {
            // The next block starts from the last raw value plus one fresh draw, so each refill
            // uses 20001 draws.
            const float s = random.nextFloat() + raw.back();
            generateBlock (s);
            position = 0;
        }
        return block[position++];
    }

    juce::Random random;
    std::vector<float> raw, block;
    float lowest = 0, highest = 0;
    size_t position = 0;
};

struct Smoother
{
    float process (float x)
    {
        float m;
        // The first four inputs pass straight through and are not added to sum, so sum is still
        // zero when averaging begins. The fifth input x gives m = (x − first input) / 4.
        if (filled < 4)
        {
            window.push_back (x);
            ++filled;
            m = x;
        }
        else
        {
            window.push_back (x);
            const float delta = x - window.front();
            sum = sum + delta;
            window.pop_front();
            m = sum / 4.0f;
        }
        // A one-pole DC blocker, y = m − previous m + 0.99·previous y, with its product rounded
        // before the addition.
        const float y = (m - x1) + product (0.99f, y1);
        x1 = m;
        y1 = y;
        return y;
    }

    std::deque<float> window;
    int filled = 0;
    float sum = 0, x1 = 0, y1 = 0;
};

struct Engine
{
    Engine (juce::int64 whiteSeed, juce::int64 pinkSeed, juce::int64 brownSeed)
        : white (whiteSeed), pink (pinkSeed), brown (brownSeed) {}

    void prepare (double rate)
    {
        sampleRate = (float) rate;
        // Both channels' filter states are cleared before the coefficients are rebuilt at the new
        // rate.
        for (auto* f : { &bandPass[0], &bandPass[1], &peak[0], &peak[1] })
            f->reset();
        updateFilters();
    }

    void updateFilters()
    {
        using C = juce::dsp::IIR::Coefficients<float>;
        for (auto& f : bandPass)
            f.coefficients = C::makeBandPass ((double) sampleRate, freq, width);
        for (auto& f : peak)
            f.coefficients = C::makePeakFilter ((double) sampleRate, freq, width, juce::Decibels::decibelsToGain (peakDb));
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        const int C = buffer.getNumChannels(), S = buffer.getNumSamples();
        juce::AudioBuffer<float> w (C, S), p (C, S), b (C, S);
        // Generation runs channel by channel, so every draw for channel 0 comes before any draw
        // for channel 1.
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < S; ++i)
            {
                w.setSample (c, i, whiteSmoother.process (white.nextFloat()));
                p.setSample (c, i, pinkSmoother.process (pink.next()));
                b.setSample (c, i, brownSmoother.process (brown.next()));
            }
        // Coefficients are made anew every block, after generation and before filtering.
        updateFilters();
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < S; ++i)
            {
                // tone is truncated: 1 selects pink, 2 selects brown, and any other value selects
                // white.
                const int colour = (int) tone;
                const float n = colour == 1 ? p.getSample (c, i) : colour == 2 ? b.getSample (c, i) : w.getSample (c, i);
                const float g = juce::Decibels::decibelsToGain (noiseDb);
                // Channel c uses filter c & 1, so channels 0 and 2 would share one filter's state.
                const float wet = bandPass[(size_t) (c & 1)].processSample (g * n);
                // mix is a percentage; for example, 50 gives an equal blend, 0.5 dry and 0.5 wet.
                const float m = mix / 100.0f;
                const float x = product (1.0f - m, buffer.getSample (c, i)) + product (m, wet);
                buffer.setSample (c, i, peak[(size_t) (c & 1)].processSample (x));
            }
    }

    // sampleRate stays at 44100 until prepare sets it.
    float sampleRate = 44100, noiseDb = -6, tone = 0, mix = 50, freq = 20, width = 1, peakDb = 0;
    juce::Random white;
    Pink pink;
    Brown brown;
    Smoother whiteSmoother, pinkSmoother, brownSmoother;
    juce::dsp::IIR::Filter<float> bandPass[2], peak[2];
};
} // namespace reference
