/*
 * Checks XmlCharacters against two tables: one of single characters, stored alone and inside text,
 * and one of numeric character references. Characters XML cannot carry become U+FFFD, or a space
 * for vertical tab and form feed. References to such characters are rewritten, and every other
 * text is reported as left alone.
 */
#include "XmlCharacters.h"

#include <gtest/gtest.h>

TEST (XmlCharacters, EachCharacterXmlCannotCarryIsStoredAsOneTheNumberReaderTreatsAlike)
{
    // Each pair is an input character and the character stored for it. 0x0b and 0x0c are the only
    // ones mapped to a space; every other character XML cannot carry maps to U+FFFD.
    const std::pair<juce::juce_wchar, juce::juce_wchar> cases[] = {
        { 0x01, 0xfffd },   { 0x08, 0xfffd },   { 0x0b, ' ' },      { 0x0c, ' ' },       { 0x0e, 0xfffd },
        { 0x1f, 0xfffd },   { 0xd800, 0xfffd }, { 0xdfff, 0xfffd }, { 0xfffe, 0xfffd },  { 0xffff, 0xfffd },
        { 0x110000, 0xfffd }, // and those it can carry stay
        { '\t', '\t' },     { '\n', '\n' },     { '\r', '\r' },     { ' ', ' ' },        { 0xd7ff, 0xd7ff },
        { 0xe000, 0xe000 }, { 0xfffd, 0xfffd }, { 0x10000, 0x10000 }, { 0x10ffff, 0x10ffff },
    };

    for (const auto& [c, stored] : cases)
    {
        SCOPED_TRACE (juce::String::toHexString ((int) c).toStdString());
        EXPECT_EQ (XmlCharacters::carriable (c), stored);
        // Wrapping the character between "5" and "6" checks that the String overload replaces it
        // in place and keeps its neighbours.
        EXPECT_EQ (XmlCharacters::carriable ("5" + juce::String::charToString (c) + "6"),
                   "5" + juce::String::charToString (stored) + "6");
    }
}

TEST (XmlCharacters, ReferencesToCharactersXmlCannotCarryAreRewrittenToTheStoredOnes)
{
    // Rewritten references come out in decimal form, whatever base they used. For example,
    // "&#x0000000000000000B;" is hex B, which is 11, and it becomes "&#32;". References to
    // characters XML can carry, such as "&#65;", stay as they were.
    const std::pair<const char*, const char*> cases[] = {
        { "a=\"&#1;\"", "a=\"&#65533;\"" },
        { "&#11;-3.5 &#12;", "&#32;-3.5 &#32;" },
        { "&#x0000000000000000B;", "&#32;" },
        { "6&#65534;&#65535;&#xFFFE;", "6&#65533;&#65533;&#65533;" },
        { "&#0;&#xd800;&#57343;", "&#65533;&#65533;&#65533;" },
        { "&#x1F;&#65;&#31;", "&#65533;&#65;&#65533;" },
    };

    for (const auto& [text, expected] : cases)
    {
        SCOPED_TRACE (text);
        std::string mended;
        // A true result means at least one reference was rewritten and mended holds the whole new
        // text.
        ASSERT_TRUE (XmlCharacters::mendReferences (text, mended));
        EXPECT_EQ (mended, expected);
    }
}

TEST (XmlCharacters, TextsWithoutSuchReferencesAreLeftAlone)
{
    // Each text here has no reference to a character XML cannot carry. That covers good
    // references, values past U+10FFFF or too large to read, an upper-case X, missing digits or
    // semicolon, and escaped or non-digit forms.
    const char* const texts[] = {
        "",
        "&#9;&#10;&#13;&#32;&#x41;&#65533;&#x10FFFF;",
        "&#x110000;&#1114112;&#xFFFFFFFF;&#99999999999999999999;", // beyond Unicode: no character
        "&#X1;",                                                   // not a reference: the x is lower case
        "&#;&#x;&#1&#x1",                                          // no digits, or no semicolon
        "&amp;#1; &#a; &#xg;",
    };

    for (const auto* text : texts)
    {
        SCOPED_TRACE (text);
        // The sentinel value shows that a false result leaves the output string unwritten.
        std::string mended = "untouched";
        EXPECT_FALSE (XmlCharacters::mendReferences (text, mended));
        EXPECT_EQ (mended, "untouched");
    }
}
