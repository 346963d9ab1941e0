#include "ParameterValueTexts.h"

#include <cmath>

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

    const auto value = static_cast<float> (text.getDoubleValue());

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
