#include "BrownNoiseSource.h"

BrownNoiseSource::BrownNoiseSource()
{
    const auto blockSize = static_cast<size_t> (blockLength) + 1;
    rawBlock.reserve (blockSize);
    nextRawBlock.reserve (blockSize);

    generateBlock (random.nextFloat());
    readPosition = 0;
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

void BrownNoiseSource::startNextBlock() noexcept
{
    // The next block starts with the join step (a draw plus the last raw value, without leak
    // or shift), then walks on as every block does.
    const float start = random.nextFloat() + rawBlock.back();
    nextRawBlock.push_back (start);
    nextBlockMin = nextBlockMax = start;
}

void BrownNoiseSource::moveToNextBlock() noexcept
{
    // The next block is complete: it took one step for each value of this one.
    rawBlock.swap (nextRawBlock);
    nextRawBlock.clear();
    blockMin = nextBlockMin;
    blockMax = nextBlockMax;
    readPosition = 0;
}
