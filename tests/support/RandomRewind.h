#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** Runs juce::Random backwards. It is a 48-bit linear congruential generator: every draw
    (nextInt, and nextFloat through it) takes the seed to seed * 0x5DEECE66D + 11 modulo 2^48.
    The multiplier is odd, so it has an inverse modulo 2^48 and each step can be undone.

    This lets a test find the seed that a freshly constructed source started from, and replay
    the construction from it, without seeding the source by hand. */
namespace randomRewind
{
constexpr std::uint64_t mask = (std::uint64_t { 1 } << 48) - 1;
constexpr std::uint64_t multiplier = 0x5DEECE66D;
constexpr std::uint64_t increment = 11;

/** Newton's iteration for the inverse of an odd number modulo 2^64: an odd number is its own
    inverse modulo 8, and every step doubles the number of correct low bits (3, 6, ..., 96). */
constexpr std::uint64_t inverseOf (std::uint64_t odd)
{
    std::uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step)
        inverse *= 2 - odd * inverse;
    return inverse;
}

constexpr std::uint64_t inverseMultiplier = inverseOf (multiplier) & mask;
static_assert (((multiplier * inverseMultiplier) & mask) == 1);
} // namespace randomRewind

/** The seed a generator held `draws` draws before it held `seed`. Only its low 48 bits are
    recovered, but they are all that decides the draws that follow. */
inline juce::int64 seedBefore (juce::int64 seed, int draws)
{
    using namespace randomRewind;
    auto state = static_cast<std::uint64_t> (seed) & mask;

    for (int draw = 0; draw < draws; ++draw)
        state = ((state - increment) * inverseMultiplier) & mask;

    return static_cast<juce::int64> (state);
}
