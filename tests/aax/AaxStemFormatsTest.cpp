/*
 * Checks AaxStemFormats, which gives channel sets positions in a fixed table and derives an AAX
 * plug-in ID for each main-bus input/output pair. The tests pin the table's first positions, fix
 * four IDs to literal values, and match every offered pair against the framework's own ID.
 */
#include "AaxStemFormats.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

TEST (AaxStemFormats, MonoAndStereoHoldTheFirstPositionsAfterTheEmptySet)
{
    EXPECT_EQ (AaxStemFormats::indexOf (juce::AudioChannelSet::disabled()), 0);
    EXPECT_EQ (AaxStemFormats::indexOf (juce::AudioChannelSet::mono()), 1);
    EXPECT_EQ (AaxStemFormats::indexOf (juce::AudioChannelSet::stereo()), 2);
    // Two discrete channels count as many channels as stereo yet find no position, so the lookup
    // matches the exact set, not the channel count.
    EXPECT_EQ (AaxStemFormats::indexOf (juce::AudioChannelSet::discreteChannels (2)), -1);

    const auto offered = AaxStemFormats::offered();
    ASSERT_FALSE (offered.empty());
    EXPECT_EQ (offered.front(), juce::AudioChannelSet::mono());
    // offered() has one entry fewer than table() and starts at mono, the entry after the disabled
    // set.
    EXPECT_EQ (offered.size(), AaxStemFormats::table().size() - 1);
}

TEST (AaxStemFormats, AcceptedConfigurationsGetTheirPluginIds)
{
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_EQ (AaxStemFormats::pluginIdFor (mono, mono, false), 0x6a636262u);     // 'jcbb'
    EXPECT_EQ (AaxStemFormats::pluginIdFor (mono, mono, true), 0x6a796262u);      // 'jybb'
    EXPECT_EQ (AaxStemFormats::pluginIdFor (stereo, stereo, false), 0x6a636363u); // 'jccc'
    EXPECT_EQ (AaxStemFormats::pluginIdFor (stereo, stereo, true), 0x6a796363u);  // 'jycc'
}

// A real AAX build asks the framework for these IDs; a session saved with either must find the other.
TEST (AaxStemFormats, PluginIdsAgreeWithTheFrameworkForEveryPair)
{
    SkyrailAudioProcessor processor;

    for (const auto& input : AaxStemFormats::offered())
    {
        for (const auto& output : AaxStemFormats::offered())
        {
            SCOPED_TRACE (input.getDescription() + " -> " + output.getDescription());

            // Each pair is checked with the AudioSuite flag both off and on, since the flag
            // changes the ID.
            for (const bool audioSuite : { false, true })
            {
#if JUCE_MAJOR_VERSION >= 8
                // From major version 8 the framework gives the ID through the processor's AAX
                // client extensions; before that, through the processor itself.
                const auto expected = processor.getAAXClientExtensions().getPluginIDForMainBusConfig (input, output,
                                                                                                     audioSuite);
#else
                const auto expected = processor.getAAXPluginIDForMainBusConfig (input, output, audioSuite);
#endif
                EXPECT_EQ (AaxStemFormats::pluginIdFor (input, output, audioSuite), (std::uint32_t) expected);
            }
        }
    }
}
