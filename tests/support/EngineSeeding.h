#pragma once

#include "NoiseEngine.h"

/** Puts the engine's generators and smoothers in the state a new engine would have if its three
    generators had been seeded with these values, so that a replay can predict every draw. */
inline void restartPink (PinkNoiseSource& source, juce::int64 seed)
{
    source.random.setSeed (seed);
    source.rows.clear();
    for (int row = 0; row < 12; ++row)
        source.rows.push_back (source.random.nextFloat());
    source.runningSum = source.random.nextFloat();
    source.counter = 0;
}

inline void restartBrown (BrownNoiseSource& source, juce::int64 seed)
{
    source.random.setSeed (seed);
    source.nextRawBlock.clear();
    source.generateBlock (source.random.nextFloat());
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
