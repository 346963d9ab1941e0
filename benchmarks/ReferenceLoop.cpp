/*
 * Generates white, pink and brown noise per sample, smooths each, then applies level, band-pass,
 * crossfade and peak in one loop per channel. The constructor seeds the pink rows and walks the
 * first brown block. prepare clears filter state and redesigns. process redesigns all four
 * coefficient sets from the atomics before every block. Brown noise uses two buffers: one is read
 * while the other is walked one step per read, and they swap when the read one is used up.
 */
#include "ReferenceLoop.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
// Each walk step keeps 95% of the previous value and adds 2r - 1 for a draw r.
constexpr float brownLeak = 0.95f;
constexpr float pinkScale = 1.0f / 13.0f;

void assign (ReferenceLoop::Biquad& filter, const std::array<float, 6>& design) noexcept
{
    // b0 b1 b2 a0 a1 a2, normalised by a0 as the framework's coefficient objects store them.
    const float a0 = design[3];
    // Dividing through by a0 makes it 1, so runBiquad never needs it.
    filter.c = { design[0] / a0, design[1] / a0, design[2] / a0, design[4] / a0, design[5] / a0 };
}

inline float runBiquad (ReferenceLoop::Biquad& f, float x) noexcept
{
    const float y = f.c[0] * x + f.s0;
    // s0 must take the old s1 before s1 is overwritten on the next line.
    f.s0 = f.c[1] * x - f.c[3] * y + f.s1;
    f.s1 = f.c[2] * x - f.c[4] * y;
    return y;
}

inline float smooth (ReferenceLoop::Smoother& s, float x) noexcept
{
    float m = x;

    // While the window is filling, the first four values pass through unaveraged.
    if (s.filled < ReferenceLoop::smootherLength)
    {
        s.window[static_cast<size_t> (s.filled++)] = x;
    }
    else
    {
        auto& oldest = s.window[static_cast<size_t> (s.oldest)];
        s.sum = s.sum + (x - oldest);
        oldest = x;
        // The mask wraps because smootherLength is a power of two: (3 + 1) & 3 is 0.
        s.oldest = (s.oldest + 1) & (ReferenceLoop::smootherLength - 1);
        m = s.sum / static_cast<float> (ReferenceLoop::smootherLength);
    }

    // One-pole DC blocker: y = x - previous x + 0.99 * previous y.
    const float y = (m - s.lastInput) + 0.99f * s.lastOutput;
    s.lastInput = m;
    s.lastOutput = y;
    return y;
}
} // namespace

ReferenceLoop::ReferenceLoop()
{
    for (auto& row : pinkRows)
        row = pinkRandom.nextFloat();

    pinkSum = pinkRandom.nextFloat();

    // The extra value at index brownBlockLength is the one the next block's join step starts from.
    for (auto& block : brownBlocks)
        block.resize (static_cast<size_t> (brownBlockLength) + 1);

    // The first block is walked whole, as a new source has nothing to spread it over.
    auto& first = brownBlocks[0];
    first[0] = brownRandom.nextFloat();

    for (size_t i = 1; i < first.size(); ++i)
        first[i] = (first[i - 1] * brownLeak + 2.0f * brownRandom.nextFloat()) - 1.0f;

    const auto [lowest, highest] = std::minmax_element (first.begin(), first.end());
    brownMin = *lowest;
    brownMax = *highest;

    designFilters();
}

void ReferenceLoop::prepare (double newSampleRate)
{
    sampleRate = static_cast<float> (newSampleRate);

    for (auto* filters : { &bandPassFilters, &peakFilters })
        for (auto& filter : *filters)
            filter.s0 = filter.s1 = 0.0f;

    designFilters();
}

void ReferenceLoop::designFilters() noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<float>;
    const auto rate = static_cast<double> (sampleRate);
    // Keeps the centre below the Nyquist limit: at 48000 Hz a freq of 30000 becomes 23520.
    const float centre = std::min (freq.load (relaxed), 0.49f * sampleRate);

    for (auto& filter : bandPassFilters)
        assign (filter, Design::makeBandPass (rate, centre, width.load (relaxed)));

    for (auto& filter : peakFilters)
        assign (filter, Design::makePeakFilter (rate, centre, width.load (relaxed),
                                                juce::Decibels::decibelsToGain (peakDb.load (relaxed))));
}

inline float ReferenceLoop::nextPink() noexcept
{
    // The counter runs 1 to 4095 and then 0. The zero case is skipped because __builtin_ctz of 0
    // is undefined. Counts 1, 2, 4 and 2048 pick rows 0, 1, 2 and 11, so row k is redrawn every
    // 2^(k+1) samples.
    pinkCounter = (pinkCounter + 1) & 0xFFF;

    if (pinkCounter != 0)
    {
        auto& row = pinkRows[static_cast<size_t> (__builtin_ctz (static_cast<unsigned int> (pinkCounter)))];
        // Swaps the row inside the running sum without summing all twelve rows again.
        const float withoutRow = pinkSum - row;
        row = pinkRandom.nextFloat();
        pinkSum = row + withoutRow;
    }

    return (pinkRandom.nextFloat() + pinkSum) * pinkScale;
}

inline float ReferenceLoop::nextBrown() noexcept
{
    auto* current = brownBlocks[static_cast<size_t> (brownCurrent)].data();
    auto* next = brownBlocks[static_cast<size_t> (brownCurrent ^ 1)].data();

    // Every value 0 through brownBlockLength has now been read, and the same number has been
    // written into next.
    if (brownRead > brownBlockLength)
    {
        // The walk of the next block is complete: it took one step per value read.
        std::swap (current, next);
        // std::swap only exchanged the local pointers; flipping brownCurrent is what makes the
        // swap hold for later calls.
        brownCurrent ^= 1;
        brownMin = brownNextMin;
        brownMax = brownNextMax;
        brownRead = 0;
        brownWritten = 0;
    }

    // One step of the next block's walk per value read; its first value is the join step.
    const float step = brownWritten == 0
                           ? brownRandom.nextFloat() + current[brownBlockLength]
                           : (next[brownWritten - 1] * brownLeak + 2.0f * brownRandom.nextFloat()) - 1.0f;
    next[brownWritten] = step;
    // Running min and max of the block being walked become the normalisation range when it is
    // swapped in.
    brownNextMin = brownWritten == 0 ? step : std::min (brownNextMin, step);
    brownNextMax = brownWritten == 0 ? step : std::max (brownNextMax, step);
    ++brownWritten;

    const float raw = current[brownRead++];

    // A flat range, or a NaN bound, would divide by zero or poison the output, so silence is
    // returned instead.
    if (! (brownMax > brownMin))
        return 0.0f;

    // Maps min..max onto -1..1 before the 0.8 scale: with min -2, max 4 and raw 1, this gives 2 *
    // 3 / 6 - 1 = 0.
    const float unit = (2.0f * (raw - brownMin)) / (brownMax - brownMin) - 1.0f;
    return static_cast<float> (static_cast<double> (unit) * 0.8);
}

void ReferenceLoop::processChannel (float* samples, int numSamples, Biquad& bandPass, Biquad& peak) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float white = smooth (whiteSmoother, whiteRandom.nextFloat());
        const float pink = smooth (pinkSmoother, nextPink());
        const float brown = smooth (brownSmoother, nextBrown());

        // Truncates: 1 selects pink, 2 selects brown, and any other value selects white; 1.7
        // becomes 1.
        const auto colour = static_cast<int> (tone.load (relaxed));
        const float noise = colour == 1 ? pink : (colour == 2 ? brown : white);
        const float level = juce::Decibels::decibelsToGain (noiseDb.load (relaxed));
        const float wet = runBiquad (bandPass, level * noise);
        // mix is a percentage, so 50 gives dry and wet equal shares before the peak filter acts on
        // the sum.
        const float share = mix.load (relaxed) / 100.0f;
        samples[i] = runBiquad (peak, (1.0f - share) * samples[i] + share * wet);
    }
}

void ReferenceLoop::process (juce::AudioBuffer<float>& buffer) noexcept
{
    // Only the coefficients are redesigned here; the filter state carries over between blocks.
    designFilters();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        // Even channels use slot 0 and odd channels slot 1, so channels of the same parity share
        // filter state.
        const auto slot = static_cast<size_t> (channel & 1);
        processChannel (buffer.getWritePointer (channel), buffer.getNumSamples(),
                        bandPassFilters[slot], peakFilters[slot]);
    }
}
