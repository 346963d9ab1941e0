#include "SavedStateGuard.h"

#include "ParameterValueTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

namespace
{
// Strict UTF-8: every sequence complete and in its shortest form, no surrogates, nothing above
// U+10FFFF. The framework's own check lets shortened and overlong forms through, which its reader
// then runs past or mangles.
bool isStrictUtf8 (std::string_view text)
{
    static constexpr juce::uint32 smallestCode[] = { 0, 0, 0x80, 0x800, 0x10000 };

    for (size_t i = 0; i < text.size();)
    {
        const auto lead = (juce::uint8) text[i];
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;

        if (length == 0 || i + length > text.size())
            return false;

        auto code = (juce::uint32) (length == 1 ? lead : lead & (0x7f >> length));

        for (size_t k = 1; k < length; ++k)
        {
            const auto next = (juce::uint8) text[i + k];

            if ((next & 0xc0) != 0x80)
                return false;

            code = (code << 6) | (next & 0x3fu);
        }

        if (code < smallestCode[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;

        i += length;
    }

    return true;
}

// Only the predefined entities and references to characters, each closed by its semicolon: the
// framework's reader runs past the end of a text that stops inside a reference, and turns a
// reference to a code point that is no character into bytes that are not UTF-8.
bool referencesAreWellFormed (std::string_view text)
{
    for (auto i = text.find ('&'); i != std::string_view::npos; i = text.find ('&', i + 1))
    {
        // The longest name allowed, "#x10FFFF", has eight characters.
        const auto end = text.substr (i + 1, 9).find (';');

        if (end == std::string_view::npos)
            return false;

        const auto name = text.substr (i + 1, end);

        if (name == "amp" || name == "quot" || name == "apos" || name == "lt" || name == "gt")
            continue;

        if (name.empty() || name[0] != '#')
            return false;

        const bool hex = name.substr (0, 2) == "#x";
        const auto digits = name.substr (hex ? 2 : 1);
        const char* allowed = hex ? "0123456789abcdefABCDEF" : "0123456789";

        if (digits.empty() || digits.find_first_not_of (allowed) != std::string_view::npos)
            return false;

        const auto code = std::stol (std::string (digits), nullptr, hex ? 16 : 10);

        if (code <= 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
    }

    return true;
}

// Processing instructions are allowed only as the declaration that opens the document.
bool hasProcessingInstructionAfterDeclaration (std::string_view text)
{
    const auto first = text.find ("<?");

    if (first == std::string_view::npos)
        return false;

    const auto declarationEnd = text.find ("?>", first + 2);

    return first != text.find_first_not_of (" \t\r\n") || declarationEnd == std::string_view::npos
           || text.find ("<?", declarationEnd + 2) != std::string_view::npos;
}

bool containsIgnoringCase (std::string_view text, std::string_view lowerCaseWord)
{
    return std::search (text.begin(), text.end(), lowerCaseWord.begin(), lowerCaseWord.end(),
                        [] (char a, char b) { return (a >= 'A' && a <= 'Z' ? (char) (a - 'A' + 'a') : a) == b; })
           != text.end();
}

// Every tag that opens an element, counted whether or not it is closed again: an upper bound of
// how deep the framework's reader, which descends once per nested element, can go.
size_t countOpeningTags (std::string_view text)
{
    size_t count = 0;

    for (auto i = text.find ('<'); i != std::string_view::npos && i + 1 < text.size(); i = text.find ('<', i + 1))
        count += std::strchr ("/!?", text[i + 1]) == nullptr ? 1 : 0;

    return count;
}
} // namespace

// Texts that the framework's XML reader mishandles, none of which the system ever writes: bytes
// that are not UTF-8 (it reads past the end of the text), a processing instruction after the
// declaration (it never returns when text follows one inside an element), a document type
// declaration (its entities expand without bound), malformed references, attributes marked as
// binary data (their stated size is allocated as it stands) and more elements than a state could
// need (the reader's recursion could exhaust the stack). The text is the part of the blob that
// the framework would read; a blob that holds such a text is ignored.
bool SavedStateGuard::isSafeToRead (const void* data, int sizeInBytes)
{
    // A state holds one element per parameter; the rest is room for what other versions may add.
    constexpr size_t maximumElements = 256;

    if (sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const char*> (data);
    const auto numBytes = juce::jmin (sizeInBytes - 8, (int) juce::ByteOrder::littleEndianInt (bytes + 4));

    if (numBytes <= 0)
        return true;

    const std::string_view text (bytes + 8, (size_t) numBytes);

    return isStrictUtf8 (text) && referencesAreWellFormed (text)
           && ! hasProcessingInstructionAfterDeclaration (text) && ! containsIgnoringCase (text, "<!doctype")
           && text.find ("base64:") == std::string_view::npos && countOpeningTags (text) <= maximumElements;
}

// An element that repeats an attribute makes no well-formed document. The framework would read
// the first occurrence but save the last, so the saved state would not restore what it was
// saved from.
bool SavedStateGuard::repeatsAnAttribute (const juce::ValueTree& tree)
{
    std::set<juce::String> names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i).toString()).second)
            return true;

    return std::any_of (tree.begin(), tree.end(), [] (const auto& child) { return repeatsAnAttribute (child); });
}

// Saved values of the parameters that the framework's number reader cannot take as they stand.
// One that reads as not-a-number would make its parameter non-finite; it is read as a text that
// holds no number, which gives 0.
void SavedStateGuard::mendUnreadableValues (juce::ValueTree& state, const juce::StringArray& parameterIds)
{
    for (auto child : state)
    {
        const auto& value = child.getProperty ("value");

        if (! parameterIds.contains (child.getProperty ("id").toString()) || ! value.isString())
            continue;

        const auto text = value.toString();

        if (const auto readable = withReadableExponent (text); readable != text)
            child.setProperty ("value", readable, nullptr);
        else if (std::isnan ((double) value))
            child.setProperty ("value", "0", nullptr);
    }
}
