#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** A leaky random walk, generated in blocks of 20000 steps; each block is normalised by its
    own extremes to -0.8 .. +0.8 and handed out one value per sample.

    The walk of the next block is made one step per value handed out from the current block,
    and each value is normalised as it is read. The values and the order of the draws are those
    of generating a whole block at once when the previous one runs out, but no single call
    carries the cost of a whole block, so no audio block is much slower than the others.

    The per-sample path is defined here, where the engine's loop can inline it; what happens
    once per block stays out of line. */
class BrownNoiseSource
{
public:
    BrownNoiseSource();

    /** The next value in -0.8 .. +0.8. Moves to the next block when the current one is used up. */
    float nextSample() noexcept;

    /** Walk steps per block; every block holds one value more, its start. The vectors are
        reserved for this length, so it can never be changed under them. */
    static constexpr int blockLength = 20000;

    juce::Random random;

    /** The block being handed out: blockLength + 1 raw walk values. */
    std::vector<float> rawBlock;
    /** The block being walked, one step per value read from rawBlock. */
    std::vector<float> nextRawBlock;
    size_t readPosition = 0;
    float blockMax = 0.0f;
    float blockMin = 0.0f;
    float nextBlockMax = 0.0f;
    float nextBlockMin = 0.0f;
    float leak = 0.95f;

private:
    /** Walks the whole first block from `start` into rawBlock and finds its extremes. Only the
        constructor calls it: every later block is walked step by step into nextRawBlock while
        the one before it is read, and a whole block walked in between would break that walk. */
    void generateBlock (float start);
    float walkStep (float previous) noexcept;
    void advanceNextBlock() noexcept;
    void startNextBlock() noexcept;
    void moveToNextBlock() noexcept;
    float normalised (float raw) const noexcept;
};

inline float BrownNoiseSource::walkStep (float previous) noexcept
{
    const float draw = random.nextFloat();
    return (previous * leak + 2.0f * draw) - 1.0f;
}

inline void BrownNoiseSource::advanceNextBlock() noexcept
{
    if (nextRawBlock.empty())
    {
        startNextBlock();
        return;
    }

    const float value = walkStep (nextRawBlock.back());
    nextRawBlock.push_back (value);
    nextBlockMin = std::min (nextBlockMin, value);
    nextBlockMax = std::max (nextBlockMax, value);
}

inline float BrownNoiseSource::normalised (float raw) const noexcept
{
    // A block of equal values has no range to normalise by; it stays silent.
    if (! (blockMax > blockMin))
        return 0.0f;

    const float unit = (2.0f * (raw - blockMin)) / (blockMax - blockMin) - 1.0f;
    return static_cast<float> (static_cast<double> (unit) * 0.8);
}

inline float BrownNoiseSource::nextSample() noexcept
{
    if (readPosition >= rawBlock.size())
        moveToNextBlock();

    advanceNextBlock();
    return normalised (rawBlock[readPosition++]);
}
