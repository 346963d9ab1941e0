/*
 * Checks the processor's eight parameters against a table of ids, names, ranges, defaults and
 * default texts, in the order the processor lists them, then probes the parts of each range that
 * are easy to get wrong: the skew of freq, the three steps of tone, the snapping of width, lookup
 * by id rather than by display name, and texts that round trip or that could make a value
 * non-finite or leave the range. Texts are set as a host sets them, through the parameter's own
 * getValueForText and then setValueNotifyingHost.
 */
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// One row per parameter in list order. normalisedDefault is the default taken through the range:
// noise (-6 + 36) / 36 = 0.83333, width (1 - 0.1) / 3.9 = 0.23077, and freq with skew 0.5 is ((800
// - 20) / 19980) ^ 0.5 = 0.19758.
struct Expected
{
    const char* id;
    const char* name;
    float start, end, interval, skew, defaultValue, normalisedDefault;
    // Two decimals, the text "0" for zero, and a colour letter for tone.
    const char* defaultText;
};

const Expected layout[] = {
    { "noise", "Noise", -36, 0, 0.01f, 1, -6, 0.83333f, "-6.00" },
    { "tone", "Tone", 0, 2, 1, 1, 0, 0.0f, "W" },
    { "mix", "Mix", 0, 100, 0.01f, 1, 50, 0.5f, "50.00" },
    { "freq", "Freq", 20, 20000, 1, 0.5f, 800, 0.19758f, "800.00" },
    { "width", "Width", 0.1f, 4, 0.01f, 1, 1, 0.23077f, "1.00" },
    { "peak", "Peak", 0, 24, 0.01f, 1, 0, 0.0f, "0" },
    { "input", "Input", -24, 24, 0.01f, 1, 0, 0.5f, "0" },
    { "output", "Output", -24, 24, 0.01f, 1, 0, 0.5f, "0" },
};

// Gives access to the range and to get(), which the base parameter class does not offer.
juce::AudioParameterFloat& parameter (SkyrailAudioProcessor& processor, const juce::String& id)
{
    return *dynamic_cast<juce::AudioParameterFloat*> (processor.parameters.getParameter (id));
}

/** Sets a parameter from a text the way a host does, through the parameter's own conversion. */
void setFromText (juce::AudioProcessorParameter& p, const juce::String& text)
{
    p.setValueNotifyingHost (p.getValueForText (text));
}

// The display text of the current normalised value, with a maximum length of 0.
juce::String currentText (const juce::AudioProcessorParameter& p)
{
    return p.getText (p.getValue(), 0);
}

class ParameterLayout : public ::testing::Test
{
protected:
    SkyrailAudioProcessor processor;
};
} // namespace

TEST_F (ParameterLayout, ListsTheEightParametersInOrderWithTheirRanges)
{
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto& expected = layout[i];
        SCOPED_TRACE (expected.id);
        auto* p = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), expected.id);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_EQ (p->getName (100), expected.name);
        EXPECT_EQ (p->getLabel(), "");
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (p->range.start, expected.start);
        EXPECT_EQ (p->range.end, expected.end);
        EXPECT_EQ (p->range.interval, expected.interval);
        EXPECT_EQ (p->range.skew, expected.skew);
        EXPECT_FALSE (p->range.symmetricSkew);
        EXPECT_EQ (p->get(), expected.defaultValue);
        // getDefaultValue and getText are called through the base-class reference, the way a host
        // calls them.
        const juce::AudioProcessorParameter& host = *p;
        // The table holds five-digit roundings, hence the tolerance.
        EXPECT_NEAR (host.getDefaultValue(), expected.normalisedDefault, 1.0e-4f);
        EXPECT_EQ (host.getText (host.getValue(), 0), expected.defaultText);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_FALSE (p->isDiscrete());
    }
}

// With skew 0.5 a normalised x maps to 20 + 19980 * x ^ 2, so 0.5 gives 20 + 19980 * 0.25 = 5015.
TEST_F (ParameterLayout, FreqIsSkewedSoTheMiddleIs5015Hz)
{
    auto& freq = parameter (processor, "freq");
    EXPECT_EQ (freq.convertFrom0to1 (0.5f), 5015.0f);

    // 20 + 19980 * 0.0625 lies a quarter hertz below 1269 and snaps up to it.
    EXPECT_EQ (freq.convertFrom0to1 (0.25f), 1269.0f);
}

// Normalised values scale to 0 to 2 and snap to whole steps: 0.25 becomes 0.5 and rounds up to 1,
// while 0.2499 becomes 0.4998 and rounds down to 0.
TEST_F (ParameterLayout, ToneTakesOnlyTheThreeColours)
{
    auto& tone = parameter (processor, "tone");
    const std::pair<float, float> cases[] = { { 0.0f, 0 }, { 0.2499f, 0 }, { 0.25f, 1 }, { 0.5f, 1 },
                                              { 0.7499f, 1 }, { 0.75f, 2 }, { 1.0f, 2 } };

    for (const auto& [normalised, colour] : cases)
        EXPECT_EQ (tone.convertFrom0to1 (normalised), colour) << "normalised " << normalised;
}

TEST_F (ParameterLayout, WidthSnapsToItsRangeAndSteps)
{
    auto& width = parameter (processor, "width");
    // "0" lies below the range start and clamps to 0.1; 0.123 then snaps to the 0.01 step at 0.12.
    setFromText (width, "0");
    EXPECT_FLOAT_EQ (width.get(), 0.1f);
    width.setValueNotifyingHost (width.convertTo0to1 (0.123f));
    EXPECT_FLOAT_EQ (width.get(), 0.12f);
}

// Lookup is by the lower-case id, so a display name such as "Noise" must find nothing.
TEST_F (ParameterLayout, DisplayNamesAreNotKeys)
{
    for (const auto& expected : layout)
        EXPECT_EQ (processor.parameters.getParameter (expected.name), nullptr) << expected.name;
}

// Out-of-range and unreadable texts clamp: "30" gives 24, "abc" reads as 0 and becomes 0.1 for
// width and 20 for freq, "-6 dB" for mix becomes 0, and the lower-case "p" is no tone letter, so
// it gives 0.
TEST_F (ParameterLayout, TextsRoundTripThroughTheParameters)
{
    const std::tuple<const char*, const char*, float> cases[] = {
        { "input", "-0.01", -0.01f }, { "freq", "20000.00", 20000.0f }, { "tone", "B", 2.0f },
        { "input", "30", 24.0f },     { "noise", "abc", 0.0f },         { "freq", "abc", 20.0f },
        { "width", "abc", 0.1f },     { "input", "inf", 24.0f },        { "input", "-inf", -24.0f },
        { "mix", "-6 dB", 0.0f },     { "tone", "p", 0.0f },
    };

    for (const auto& [id, text, value] : cases)
    {
        auto& p = parameter (processor, id);
        setFromText (p, text);
        // Snapping counts whole steps from the range start in float, so allow its rounding.
        EXPECT_NEAR (p.get(), value, 1.0e-5f) << id << " \"" << text << "\"";
        // The parameter's own text reads back as the same value.
        setFromText (p, currentText (p));
        EXPECT_NEAR (p.get(), value, 1.0e-5f) << id;
    }
}

TEST_F (ParameterLayout, NoTextMakesAParameterNonFinite)
{
    // The empty text, overflowing exponents, a hundred thousand sevens and every spelling of
    // not-a-number and infinity.
    const juce::String texts[] = { "nan", "-nan", "NaN", "", "garbage", "1e999", "-1e999", "-1e-999",
                                   juce::String::repeatedString ("7", 100000), "inf", "-inf" };

    for (auto* p : processor.getParameters())
        for (const auto& text : texts)
        {
            // Every parameter is an AudioParameterFloat, as the layout test asserts.
            auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p);
            setFromText (*ranged, text);
            // The first failure stops the test, and the message shows no more than twenty
            // characters of the text.
            ASSERT_TRUE (std::isfinite (ranged->get())) << ranged->getParameterID() << " \"" << text.substring (0, 20) << "\"";
            ASSERT_GE (ranged->get(), ranged->range.start);
            ASSERT_LE (ranged->get(), ranged->range.end);
        }
}
