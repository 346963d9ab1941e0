/*
 * Checks the plug-in's host-format description against fixed expectations: its identity fields,
 * the channel configurations it offers and their order, and that each configuration's editor flag
 * follows the processor's own. Each test calls describe() afresh, so the tests share no state.
 */
#include "AaxPluginDescription.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

TEST (AaxPluginDescription, RegistersTheEffectUnderTheProjectSettings)
{
    const auto description = AaxPluginDescription::describe();

    EXPECT_EQ (description.effectIdentifier, "com.Tallowmere.Skyrail");
    EXPECT_EQ (description.manufacturerName, "Tallowmere");
    EXPECT_EQ (description.packageNames, juce::StringArray ({ "Skyrail", "Skyrail" }));
    EXPECT_EQ (description.packageVersion, 0x10300u);
    EXPECT_EQ (description.pluginNames, juce::StringArray ({ "Skyrail" }));
    EXPECT_EQ (description.category, 0x2000u);
}

TEST (AaxPluginDescription, OffersExactlyMonoToMonoAndStereoToStereo)
{
    struct Expected
    {
        juce::AudioChannelSet set;
        std::uint32_t nativeId, audioSuiteId;
    };

    // Rows are indexed in step with the configurations, so the order mono then stereo is itself
    // checked; the plug-in IDs differ per configuration while the manufacturer and product IDs are
    // the same for both.
    const Expected expected[] = {
        { juce::AudioChannelSet::mono(), 0x6a636262u /* 'jcbb' */, 0x6a796262u /* 'jybb' */ },
        { juce::AudioChannelSet::stereo(), 0x6a636363u /* 'jccc' */, 0x6a796363u /* 'jycc' */ },
    };

    const auto configurations = AaxPluginDescription::describe().configurations;
    // An assertion, not an expectation: the loop indexes configurations by the expected count and
    // must not read past a shorter vector.
    ASSERT_EQ (configurations.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto& configuration = configurations[i];
        SCOPED_TRACE (configuration.input.getDescription() + " -> " + configuration.output.getDescription());

        EXPECT_EQ (configuration.input, expected[i].set);
        EXPECT_EQ (configuration.output, expected[i].set);
        EXPECT_EQ (configuration.manufacturerId, 0x546c776du); // 'Tlwm'
        EXPECT_EQ (configuration.productId, 0x536b726cu);      // 'Skrl'
        EXPECT_EQ (configuration.nativePluginId, expected[i].nativeId);
        EXPECT_EQ (configuration.audioSuitePluginId, expected[i].audioSuiteId);
        EXPECT_TRUE (configuration.canBypass);
        EXPECT_EQ (configuration.numMidiInputNodes, 0);
        EXPECT_EQ (configuration.numMidiOutputNodes, 0);
        EXPECT_EQ (configuration.numMeters, 0);
        EXPECT_FALSE (configuration.hasSideChainInput);
        EXPECT_EQ (configuration.numAuxiliaryOutputs, 0);
    }
}

TEST (AaxPluginDescription, ConfigurationsBringAnEditorExactlyWhenTheProcessorHasOne)
{
    // A default-constructed processor is asked instead of expecting true, so the test follows any
    // change to hasEditor.
    const bool hasEditor = SkyrailAudioProcessor().hasEditor();

    for (const auto& configuration : AaxPluginDescription::describe().configurations)
        EXPECT_EQ (configuration.hasEditor, hasEditor);
}
