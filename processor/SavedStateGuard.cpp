#include "SavedStateGuard.h"

#include "ParameterValueTexts.h"
#include "XmlCharacters.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace
{
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");

/** The text of a blob as the framework's header gives it, or none without a valid header. */
std::optional<std::string_view> textOf (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return {};

    const std::string_view text (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
    return text.substr (0, text.find ('\0'));
}
} // namespace

SavedStateGuard::Reading SavedStateGuard::read (const void* data, int sizeInBytes)
{
    auto text = textOf (data, sizeInBytes);

    if (! text)
        return {};

    std::string mended;
    if (XmlCharacters::mendReferences (*text, mended))
        text = mended;

    SavedStateReader reader;
    const auto refusal = reader.read (*text);
    return { refusal, reader.getTree() };
}

juce::var SavedStateGuard::storableValue (const juce::var& value, const juce::RangedAudioParameter& parameter)
{
    auto result = value;

    if (value.isString())
        if (const auto text = XmlCharacters::carriable (withReadableExponent (value.toString()));
            text != value.toString())
            result = text;

    const auto number = (double) result;

    if (std::isfinite (number))
        return result;

    // As text: a text that replaces a number always counts as a change in the tree.
    const auto taken =
        parameter.convertFrom0to1 (parameter.convertTo0to1 (std::isnan (number) ? 0.0f : (float) number));
    return juce::var ((double) taken).toString();
}

void SavedStateGuard::mendValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        const auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        // Binary data reads as 0 and needs nothing; comparing an empty block reads a null pointer.
        if (const auto& value = child.getProperty (valueProperty); parameter != nullptr && value.isString())
            if (const auto storable = storableValue (value, *parameter); storable.toString() != value.toString())
                child.setProperty (valueProperty, storable, nullptr);
    }
}
