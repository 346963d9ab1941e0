/*
 * Keeps one fixed table of 19 channel sets, built on first use. The offered list, each set's
 * position and both plug-in IDs are all derived from it, so the table's order fixes every ID.
 */
#include "AaxStemFormats.h"

#include "AaxFourCharCode.h"

#include <algorithm>

const std::vector<juce::AudioChannelSet>& AaxStemFormats::table()
{
    using Set = juce::AudioChannelSet;

    static const std::vector<Set> sets {
        Set::disabled(),          Set::mono(),
        Set::stereo(),            Set::createLCR(),
        Set::createLCRS(),        Set::quadraphonic(),
        Set::create5point0(),     Set::create5point1(),
        Set::create6point0(),     Set::create6point1(),
        Set::create7point0(),     Set::create7point1(),
        Set::create7point0SDDS(), Set::create7point1SDDS(),
        Set::create7point0point2(), Set::create7point1point2(),
        Set::ambisonic (1),       Set::ambisonic (2),
        Set::ambisonic (3),
    };

    return sets;
}

std::vector<juce::AudioChannelSet> AaxStemFormats::offered()
{
    // Skips the first entry, the disabled set, which leaves 18 formats.
    return { std::next (table().begin()), table().end() };
}

int AaxStemFormats::indexOf (const juce::AudioChannelSet& set)
{
    const auto& sets = table();
    const auto found = std::find (sets.begin(), sets.end(), set);
    // Positions run from 0 to 18, found with AudioChannelSet's operator==.
    return found == sets.end() ? -1 : (int) std::distance (sets.begin(), found);
}

std::uint32_t AaxStemFormats::pluginIdFor (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output,
                                           bool audioSuite)
{
    // A set that has no stem format counts as the empty one.
    const auto position = [] (const juce::AudioChannelSet& set) { return (std::uint32_t) juce::jmax (0, indexOf (set)); };
    const auto base = audioSuite ? aaxFourCharCode ("jyaa") : aaxFourCharCode ("jcaa");

    // Example: mono in (1) and stereo out (2) add 0x0102 to 'jcaa', giving 'jcbc'. Positions of at
    // most 18 never carry one byte into the next.
    return base + ((position (input) << 8) | position (output));
}
