#include "PinkNoiseSource.h"

PinkNoiseSource::PinkNoiseSource()
{
    constexpr int numRows = 12;
    rows.reserve (numRows);

    for (int row = 0; row < numRows; ++row)
        rows.push_back (random.nextFloat());

    // Deliberately a fresh draw, not the sum of the rows: the offset this leaves is
    // constant and the pink smoother's DC blocker takes it out.
    runningSum = random.nextFloat();
}

float PinkNoiseSource::nextSample() noexcept
{
    counter = (counter + 1) & indexMask;

    if (counter != 0)
    {
        const auto row = static_cast<size_t> (__builtin_ctz (static_cast<unsigned int> (counter)));
        const float withoutRow = runningSum - rows[row];
        const float draw = random.nextFloat();
        runningSum = draw + withoutRow;
        rows[row] = draw;
    }

    const float fresh = random.nextFloat();
    return (fresh + runningSum) * scale;
}
