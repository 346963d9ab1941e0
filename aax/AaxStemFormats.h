#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

/** The channel sets of the AAX stem formats, in the layer's table order. The empty set (no stem)
    stands first, so mono is at position 1 and stereo at 2; a configuration's plug-in IDs are
    derived from these positions, which therefore never change. */
class AaxStemFormats
{
public:
    /** The whole table, the empty set first. */
    static const std::vector<juce::AudioChannelSet>& table();

    /** The stem formats a host can be offered: the table without the empty set. */
    static std::vector<juce::AudioChannelSet> offered();

    /** The position of a channel set in the table, or -1 if no stem format has it. */
    static int indexOf (const juce::AudioChannelSet& set);

    /** The native ('jc..') or AudioSuite ('jy..') plug-in ID of a main input and output pair:
        the base plus the input's position in the second byte and the output's in the first. */
    static std::uint32_t pluginIdFor (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                      bool audioSuite);
};
