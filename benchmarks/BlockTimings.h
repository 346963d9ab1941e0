#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

/** The wall-clock time of every audio block of a long run, so that the slowest block can be
    set against the typical one. A host misses its deadline on the slowest block, not on the
    average, so the spread matters as much as the mean. */
class BlockTimings
{
public:
    using Clock = std::chrono::steady_clock;

    /** Makes room for every block in advance, so that recording never allocates. */
    explicit BlockTimings (int numBlocks);

    /** The wall-clock time of one call of `processBlock`, in nanoseconds. */
    template <typename ProcessBlock>
    static double time (ProcessBlock&& processBlock)
    {
        const auto start = Clock::now();
        processBlock();
        const auto end = Clock::now();
        return std::chrono::duration<double, std::nano> (end - start).count();
    }

    /** Keeps one block's time; `isMarked` tags blocks of interest. */
    void record (double nanoseconds, bool isMarked = false);

    /** Keeps, block by block, the faster of this run and another run of the same blocks. A
        block that is slow in every run is slow because of the code; a block that is slow in
        one run only was slowed down by the machine. */
    void keepFasterOf (const BlockTimings& other);

    double medianNs() const;
    double maxNs() const;
    double quantileNs (double q) const;
    /** Median of the tagged blocks only; 0 when none was tagged. */
    double markedMedianNs() const;
    int numMarked() const noexcept { return static_cast<int> (marked.size()); }
    /** Position of the slowest block in the run. */
    int slowestBlock() const;

private:
    static double quantileOf (std::vector<double> values, double q);

    std::vector<double> all;
    std::vector<double> marked;
};
