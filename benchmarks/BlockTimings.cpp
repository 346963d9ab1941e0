/*
 * Keeps each block's time in all, and tagged blocks also in marked, with room reserved up front;
 * the readers reduce these to a median, quantile, maximum or slowest position, and keepFasterOf
 * folds a repeat run into all only.
 */
#include "BlockTimings.h"

#include <algorithm>
#include <cmath>

BlockTimings::BlockTimings (int numBlocks)
{
    all.reserve (static_cast<size_t> (numBlocks));
    marked.reserve (static_cast<size_t> (numBlocks));
}

void BlockTimings::record (double nanoseconds, bool isMarked)
{
    all.push_back (nanoseconds);

    if (isMarked)
        marked.push_back (nanoseconds);
}

void BlockTimings::keepFasterOf (const BlockTimings& other)
{
    // Only blocks present in both runs are compared; marked keeps this run's own times.
    const auto count = std::min (all.size(), other.all.size());

    for (size_t i = 0; i < count; ++i)
        all[i] = std::min (all[i], other.all[i]);
}

// The vector arrives by value, so nth_element reorders a copy and the stored times stay in block
// order.
double BlockTimings::quantileOf (std::vector<double> values, double q)
{
    if (values.empty())
        return 0.0;

    // Nearest rank: with 5 values and q 0.5, lround(2.0) picks index 2; with 4 values, lround(1.5)
    // gives 2, the upper middle.
    const auto index = static_cast<size_t> (std::lround (q * static_cast<double> (values.size() - 1)));
    std::nth_element (values.begin(), values.begin() + static_cast<std::ptrdiff_t> (index), values.end());
    return values[index];
}

double BlockTimings::medianNs() const { return quantileOf (all, 0.5); }
double BlockTimings::quantileNs (double q) const { return quantileOf (all, q); }
double BlockTimings::markedMedianNs() const { return quantileOf (marked, 0.5); }

double BlockTimings::maxNs() const
{
    return all.empty() ? 0.0 : *std::max_element (all.begin(), all.end());
}

int BlockTimings::slowestBlock() const
{
    return static_cast<int> (std::max_element (all.begin(), all.end()) - all.begin());
}
