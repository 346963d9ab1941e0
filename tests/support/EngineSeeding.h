#pragma once

#include "NoiseEngine.h"
#include "ReferenceNoiseEngine.h"

/** Puts the engine's generators and smoothers in the state a new engine would have if its three
    generators had been seeded with these values, so that a replay can predict every draw. The
    state is taken from the reference's construction; that the real constructors build the same
    state is checked on their own, from the seeds that new sources are found to have started from. */
inline void restartPink (PinkNoiseSource& source, juce::int64 seed)
{
    const reference::Pink seeded (seed);
    source.random = seeded.random;
    source.rows = seeded.rows;
    source.runningSum = seeded.runningSum;
    source.counter = 0;
}

inline void restartBrown (BrownNoiseSource& source, juce::int64 seed)
{
    const reference::Brown seeded (seed);
    source.random = seeded.random;
    source.rawBlock = seeded.raw;
    source.blockMin = seeded.lowest;
    source.blockMax = seeded.highest;
    source.nextRawBlock.clear();
    source.readPosition = 0;
}

inline void seedEngine (NoiseEngine& engine, juce::int64 whiteSeed, juce::int64 pinkSeed, juce::int64 brownSeed)
{
    engine.whiteRandom.setSeed (whiteSeed);
    restartPink (engine.pinkSource, pinkSeed);
    restartBrown (engine.brownSource, brownSeed);
    engine.whiteSmoother = {};
    engine.pinkSmoother = {};
    engine.brownSmoother = {};
}
