#include "ParameterValueTexts.h"

#include <cmath>
#include <cstring>
#include <string>

// The framework's number reader overflows on an exponent of more than nine digits. Such a number
// lies far outside every range, so it is given as what it means: an infinite magnitude, or zero
// when the exponent is negative or the digits before it are all zero.
juce::String withReadableExponent (const juce::String& value)
{
    const auto text = value.trimStart().toStdString();
    const auto isDigit = [&] (size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const auto isOneOf = [&] (size_t i, const char* chars) { return i < text.size() && std::strchr (chars, text[i]) != nullptr; };

    size_t i = isOneOf (0, "+-") ? 1 : 0;
    bool anyDigit = false, anyNonZero = false, point = false;

    for (; isDigit (i) || (isOneOf (i, ".") && ! point); ++i)
    {
        point = point || text[i] == '.';
        anyDigit = anyDigit || isDigit (i);
        anyNonZero = anyNonZero || (isDigit (i) && text[i] != '0');
    }

    if (! anyDigit || ! isOneOf (i++, "eE"))
        return value;

    const bool negativeExponent = isOneOf (i, "-");
    i += isOneOf (i, "+-") ? 1 : 0;

    while (i < text.size() && text[i] == '0')
        ++i;

    size_t numDigits = 0;
    while (isDigit (i + numDigits))
        ++numDigits;

    if (numDigits < 10)
        return value;

    if (negativeExponent || ! anyNonZero)
        return juce::String ("0");

    return juce::String (text[0] == '-' ? "-inf" : "inf");
}

juce::String formatParameterValue (float value, int /*maximumLength*/)
{
    // The product is rounded to float before truncation, so 0.01 still shows as "0.01".
    const float hundredths = value * 100.0f;

    if (std::abs (hundredths) < 1.0f)
        return "0";

    return juce::String (static_cast<double> (value), 2);
}

float parseParameterValue (const juce::String& text)
{
    if (text == "0")
        return 0.0f;

    const auto value = static_cast<float> (withReadableExponent (text).getDoubleValue());

    // The number reader accepts "nan"; a parameter must never become non-finite.
    return std::isnan (value) ? 0.0f : value;
}

juce::String formatTone (float value, int /*maximumLength*/)
{
    switch (static_cast<int> (value))
    {
        case 1:  return "P";
        case 2:  return "B";
        default: return "W";
    }
}

float parseTone (const juce::String& text)
{
    if (text == "P")
        return 1.0f;

    if (text == "B")
        return 2.0f;

    return 0.0f;
}
