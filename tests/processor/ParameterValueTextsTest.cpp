/*
 * Tests the free functions that turn parameter values into display texts and back. Numbers format
 * with two decimals or as the zero text, and parse from the leading number of a text, never giving
 * not-a-number. Tone values show as one of three letters and parse only from an exact letter.
 * Exponents too long for the framework's number reader are rewritten by withReadableExponent
 * before reading, so they keep their meaning.
 */
#include "ParameterValueTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Serves both formatParameterValue and formatTone; maximumLength is passed as their second
// argument.
struct FormatCase
{
    float value;
    int maximumLength;
    const char* text;
};

struct ParseCase
{
    const char* text;
    float value;
};
} // namespace

// Per the table, any value under 0.01 in size gives "0", even 0.009, which two-decimal rounding
// would show as 0.01; -0.0 drops its sign, and a maximum length of 4 does not shorten "800.00".
TEST (FormatParameterValue, GivesTwoDecimalsOrTheZeroText)
{
    const FormatCase cases[] = {
        { -6.0f, 0, "-6.00" },    { -36.0f, 0, "-36.00" }, { 0.0f, 0, "0" },         { -0.0f, 0, "0" },
        { 0.005f, 0, "0" },       { -0.005f, 0, "0" },     { 0.009f, 0, "0" },       { 0.01f, 0, "0.01" },
        { -0.01f, 0, "-0.01" },   { 0.1f, 0, "0.10" },     { 1.0f, 0, "1.00" },      { 50.0f, 0, "50.00" },
        { 800.0f, 0, "800.00" },  { 20000.0f, 0, "20000.00" }, { 800.0f, 4, "800.00" }, { 1.234f, 0, "1.23" },
        { -23.99f, 0, "-23.99" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatParameterValue (c.value, c.maximumLength), juce::String (c.text)) << "value " << c.value;
}

TEST (FormatParameterValue, IgnoresTheSystemLocale)
{
    const char* previous = std::setlocale (LC_ALL, nullptr);
    // The returned pointer may be overwritten by the next setlocale call, so the name is copied
    // first.
    const std::string saved = previous != nullptr ? previous : "C";

    // German uses a comma as its decimal separator; where that locale is missing, the numeric
    // locale is switched instead.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr)
        std::setlocale (LC_NUMERIC, "C.UTF-8");

    // An EXPECT rather than an ASSERT, so the locale is restored even when the check fails.
    EXPECT_EQ (formatParameterValue (1.5f, 0), "1.50");
    std::setlocale (LC_ALL, saved.c_str());
}

// A comma ends the number, so "1,5" gives 1; a text that does not start with a number, such as "dB
// -6", gives 0.
TEST (ParseParameterValue, ReadsTheLeadingNumber)
{
    const ParseCase cases[] = {
        { "0", 0.0f },      { "-6.00", -6.0f }, { "-6 dB", -6.0f }, { " 12.5", 12.5f }, { "+3", 3.0f },
        { ".5", 0.5f },     { "1e3", 1000.0f }, { "1,5", 1.0f },    { "abc", 0.0f },    { "", 0.0f },
        { "dB -6", 0.0f },  { "-0.01", -0.01f }, { "20000.00", 20000.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseParameterValue (c.text), c.value) << "text \"" << c.text << "\"";
}

TEST (ParseParameterValue, NeverReturnsNotANumber)
{
    // Every spelling and sign of not-a-number, with or without a payload or unit, gives 0.
    for (const char* text : { "nan", "-nan", "NaN", "NAN", "+nan", " nan", "nan(0x1)", "nAn dB" })
        EXPECT_EQ (parseParameterValue (text), 0.0f) << "text \"" << text << "\"";
}

TEST (ParseParameterValue, InfinityAndHugeNumbersStayReadableForTheRangeToClamp)
{
    EXPECT_TRUE (std::isinf (parseParameterValue ("inf")) && parseParameterValue ("inf") > 0.0f);
    EXPECT_TRUE (std::isinf (parseParameterValue ("-INF")) && parseParameterValue ("-INF") < 0.0f);
    EXPECT_FALSE (std::isnan (parseParameterValue ("1e999")));
    // The underflow may give -0, which compares equal to 0.
    EXPECT_EQ (parseParameterValue ("-1e-999"), 0.0f);
    EXPECT_FALSE (std::isnan (parseParameterValue (juce::String::repeatedString ("9", 100000))));
}

// Per the table, 1.9 shows P and 2.5 shows B, so the value is not rounded to the nearest colour; 3
// and negative values show W.
TEST (FormatTone, ShowsTheColourLetter)
{
    const FormatCase cases[] = {
        { 0.0f, 0, "W" }, { 1.0f, 0, "P" }, { 2.0f, 0, "B" }, { 1.9f, 0, "P" },
        { 2.5f, 0, "B" }, { 3.0f, 0, "W" }, { -0.5f, 0, "W" }, { -1.0f, 0, "W" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatTone (c.value, c.maximumLength), juce::String (c.text)) << "value " << c.value;
}

// The comparison is case-sensitive and trims nothing; every other text, digits included, gives 0,
// the W colour.
TEST (ParseTone, ComparesTheWholeTextExactly)
{
    const ParseCase cases[] = {
        { "W", 0.0f }, { "P", 1.0f }, { "B", 2.0f },  { "w", 0.0f }, { "p", 0.0f },  { "b", 0.0f },
        { "Pink", 0.0f }, { "", 0.0f }, { "1", 0.0f }, { "2", 0.0f }, { " P", 0.0f }, { "P ", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseTone (c.text), c.value) << "text \"" << c.text << "\"";
}

TEST (ParseParameterValue, ExponentsTooLongForTheNumberReaderMeanWhatTheySay)
{
    // The framework's reader overflows an int on these; they are read for what they mean.
    EXPECT_EQ (parseParameterValue ("1e99999999999"), std::numeric_limits<float>::infinity());
    EXPECT_EQ (parseParameterValue ("-2.5E+000000000012345"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ (parseParameterValue ("7e-99999999999"), 0.0f);
    // Zero with a huge exponent stays 0 rather than turning into zero times infinity.
    EXPECT_EQ (parseParameterValue ("0e99999999999"), 0.0f);
    // Exponents that fit the reader are left exactly as written, and so are texts without an
    // exponent.
    EXPECT_EQ (withReadableExponent ("1e999"), "1e999");
    EXPECT_EQ (withReadableExponent ("-6 dB"), "-6 dB");
}
