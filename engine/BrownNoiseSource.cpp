#include "BrownNoiseSource.h"

#include <algorithm>

BrownNoiseSource::BrownNoiseSource()
{
    const auto blockSize = static_cast<size_t> (blockLength) + 1;
    rawBlock.reserve (blockSize);
    nextRawBlock.reserve (blockSize);

    generateBlock (random.nextFloat());
    readPosition = 0;
}

float BrownNoiseSource::walkStep (float previous) noexcept
{
    const float draw = random.nextFloat();
    return (previous * leak + 2.0f * draw) - 1.0f;
}

void BrownNoiseSource::generateBlock (float start)
{
    rawBlock.clear();
    rawBlock.push_back (start);

    for (int step = 0; step < blockLength; ++step)
        rawBlock.push_back (walkStep (rawBlock.back()));

    const auto [lowest, highest] = std::minmax_element (rawBlock.begin(), rawBlock.end());
    blockMin = *lowest;
    blockMax = *highest;
}

void BrownNoiseSource::advanceNextBlock() noexcept
{
    // The next block starts with the join step (a draw plus the last raw value, without leak
    // or shift), then walks on as every block does.
    if (nextRawBlock.empty())
    {
        const float start = random.nextFloat() + rawBlock.back();
        nextRawBlock.push_back (start);
        nextBlockMin = nextBlockMax = start;
        return;
    }

    const float value = walkStep (nextRawBlock.back());
    nextRawBlock.push_back (value);
    nextBlockMin = std::min (nextBlockMin, value);
    nextBlockMax = std::max (nextBlockMax, value);
}

float BrownNoiseSource::normalised (float raw) const noexcept
{
    // A block of equal values has no range to normalise by; it stays silent.
    if (! (blockMax > blockMin))
        return 0.0f;

    const float unit = (2.0f * (raw - blockMin)) / (blockMax - blockMin) - 1.0f;
    return static_cast<float> (static_cast<double> (unit) * 0.8);
}

float BrownNoiseSource::nextSample() noexcept
{
    if (readPosition >= rawBlock.size())
    {
        // The next block is complete: it took one step for each value of this one.
        rawBlock.swap (nextRawBlock);
        nextRawBlock.clear();
        blockMin = nextBlockMin;
        blockMax = nextBlockMax;
        readPosition = 0;
    }

    advanceNextBlock();
    return normalised (rawBlock[readPosition++]);
}
