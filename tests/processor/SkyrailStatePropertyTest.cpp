// Whatever state the plug-in reaches, its saved state restores to the same values in another
// instance, and that instance saves the same bytes again: the plug-in never refuses what it wrote.
#include "SavedStateTestSupport.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
/** Texts a user may type or paste into a gain field, and that a foreign document may hold. */
const std::vector<juce::String>& awkwardTexts()
{
    static const std::vector<juce::String> texts {
        "3 base64:", "base64:x=\"99999.\"", "<!DOCTYPE PARAMETERS>", "&", "&amp;", "&#0049;", "]]>", "<?note?>",
        "<!-- -->", "-->", "\"'<>", "", " ", "\t7\n", "\r\n-2", "6.001", "100", "-30", "-3.5 dB", "1,5", "abc",
        "nan", "-NaN", "inf", "-inf", "1e999999999999", "7e-00000000000000000000123456789012",
        juce::String::fromUTF8 ("\xc3\xa9\xe2\x88\x9e \xf0\x9d\x84\x9e 12"), juce::String::repeatedString ("9", 3000),
        juce::String::charToString (1) + "5", juce::String::charToString (0x0b) + "5", juce::String::charToString (0xfffe),
    };
    return texts;
}

const juce::String& anyOf (juce::Random& random, const std::vector<juce::String>& texts)
{
    return texts[(size_t) random.nextInt ((int) texts.size())];
}

/** Elements a later version or another program may have put beside the parameters, nested a few
    levels, with comments, instructions and references among them. */
juce::String foreignElements (juce::Random& random, int count, int depth = 0)
{
    juce::String text;

    for (int i = 0; i < count; ++i)
    {
        juce::XmlElement element ("X" + juce::String (i % 7));
        element.setAttribute ("note", anyOf (random, awkwardTexts()).retainCharacters (
                                          "0123456789 abcdefghijklmnopqrstuvwxyz.,-+&<>\"'!?[]/=:;#")
                                          + juce::String::fromUTF8 ("\xc3\xa9"));
        if (random.nextInt (4) == 0)
            element.setAttribute ("base64:blob", "3.AAAA");

        auto written = element.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        if (depth < 3 && random.nextInt (8) == 0)
            written = written.replace ("/>", ">" + foreignElements (random, 2, depth + 1) + "</" + element.getTagName() + ">");

        const char* const between[] = { "", "<!-- & < -->", "<?note keep?>", "\n  ", "<![CDATA[ &amp; < ]]>", "&#x20;" };
        text << written << between[random.nextInt ((int) std::size (between))];
    }

    return text;
}

/** A document as another version or program may have saved it: some parameters, in any order
    and spelling, any texts, and from a few to a few thousand foreign elements. */
juce::String foreignDocument (juce::Random& random)
{
    // Large documents are rarer, so that three hundred rounds stay quick.
    const int counts[] = { 1, 2, 3, 5, 10, 30, 100, 300, 1000, 3000 };
    const int count = counts[juce::jmin (random.nextInt (10), random.nextInt (10))];
    const auto root = random.nextBool() ? "PARAMETERS" : "parameters";
    juce::String children;

    for (const auto& id : layoutOrder)
    {
        if (random.nextInt (3) == 0)
            continue;

        juce::XmlElement param (random.nextInt (4) == 0 ? "param" : "PARAM");
        param.setAttribute ("id", id);
        param.setAttribute ("value", random.nextBool() ? juce::String (random.nextFloat() * 100.0f - 50.0f)
                                                       : anyOf (random, awkwardTexts()).retainCharacters ("0123456789 .-+eEinfa"));
        children << param.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    children << foreignElements (random, count);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept elsewhere -->\n<" + juce::String (root)
           + " marker=\"foreign\">" + children + "</" + root + ">";
}

juce::Label& gainField (juce::Component& editor, int which)
{
    std::vector<juce::Label*> fields;
    for (auto* child : editor.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            fields.push_back (label);

    return *fields.at ((size_t) which);
}

/** A host sets a normalised value, now and then not a finite one. */
void setFromHost (SkyrailAudioProcessor& processor, juce::Random& random)
{
    const float special[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(), 0.0f, 1.0f };
    auto* parameter = processor.getParameters()[random.nextInt (8)];
    const auto normalised = random.nextInt (10) == 0 ? special[random.nextInt ((int) std::size (special))] : random.nextFloat();
    parameter->setValueNotifyingHost (normalised);
}
} // namespace

TEST (SkyrailStateProperty, EveryReachableStateRestoresToItsValuesAndSavesTheSameBytes)
{
    juce::Random random (0x5ca1ab1e);

    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round));
        SkyrailAudioProcessor processor;

        if (random.nextInt (3) != 0)
        {
            const auto document = foreignDocument (random);
            restore (processor, blobOf (document));
            ASSERT_TRUE (documentOf (save (processor)).contains ("marker=\"foreign\"")) << "refused: " << document;
        }

        for (int i = random.nextInt (6); --i >= 0;)
            setFromHost (processor, random);

        {
            const auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
            for (int i = random.nextInt (4); --i >= 0;)
                gainField (*editor, random.nextInt (2)).setText (anyOf (random, awkwardTexts()), juce::sendNotificationSync);
        }

        if (random.nextBool())
            setFromHost (processor, random);

        const auto first = save (processor);
        SkyrailAudioProcessor reopened;
        restore (reopened, first);

        const auto values = allValues (processor);
        for (const auto value : values)
            ASSERT_TRUE (std::isfinite (value));
        EXPECT_EQ (allValues (reopened), values);
        const auto second = save (reopened);
        ASSERT_TRUE (second == first) << documentOf (first) << "\nthen\n" << documentOf (second);
    }
}
