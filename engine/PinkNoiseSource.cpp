#include "PinkNoiseSource.h"

PinkNoiseSource::PinkNoiseSource()
{
    rows.reserve (numRows);

    for (int row = 0; row < numRows; ++row)
        rows.push_back (random.nextFloat());

    // Deliberately a fresh draw, not the sum of the rows: the offset this leaves is
    // constant and the pink smoother's DC blocker takes it out.
    runningSum = random.nextFloat();
}
