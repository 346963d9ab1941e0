#include "XmlCharacters.h"

#include <optional>
#include <vector>

namespace
{
constexpr juce::juce_wchar replacementCharacter = 0xfffd;
constexpr juce::juce_wchar lastCodePoint = 0x10ffff;

bool canCarry (juce::juce_wchar c) noexcept
{
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd) ||
           (c >= 0x10000 && c <= lastCodePoint);
}

int digitValue (char c, int base) noexcept
{
    const int value = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : base;
    return value < base ? value : -1;
}

/** A numeric reference "&#...;" or "&#x...;" that starts at `start`: its length and the code point
    it names, or none if the text there is no such reference or names no code point. Leading zeros
    cost one step each, however many there are. */
struct Reference
{
    size_t length;
    juce::juce_wchar codePoint;
};

std::optional<Reference> referenceAt (std::string_view text, size_t start)
{
    if (text.compare (start, 2, "&#") != 0)
        return {};

    auto i = start + 2;
    const bool hex = i < text.size() && text[i] == 'x';
    const int base = hex ? 16 : 10;
    i += hex ? 1 : 0;

    const auto firstDigit = i;
    juce::uint32 value = 0;

    for (int digit; i < text.size() && (digit = digitValue (text[i], base)) >= 0; ++i)
        if ((value = value * (juce::uint32) base + (juce::uint32) digit) > lastCodePoint)
            return {};

    if (i == firstDigit || i >= text.size() || text[i] != ';')
        return {};

    return Reference{ i + 1 - start, (juce::juce_wchar) value };
}
} // namespace

juce::juce_wchar XmlCharacters::carriable (juce::juce_wchar c) noexcept
{
    if (canCarry (c))
        return c;

    return c == 0x0b || c == 0x0c ? (juce::juce_wchar) ' ' : replacementCharacter;
}

juce::String XmlCharacters::carriable (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && canCarry (*p))
        ++p;

    if (p.isEmpty())
        return text;

    // Built whole, then made into a string once: appending to a juce::String character by character
    // searches for its end every time.
    std::vector<juce::juce_wchar> characters;
    characters.reserve (text.length() + 1);

    for (auto q = text.getCharPointer(); ! q.isEmpty();)
        characters.push_back (carriable (q.getAndAdvance()));

    characters.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (characters.data()));
}

bool XmlCharacters::mendReferences (std::string_view text, std::string& mended)
{
    std::string result;
    size_t copiedUpTo = 0;

    for (auto at = text.find ("&#"); at != std::string_view::npos; at = text.find ("&#", at + 2))
    {
        const auto reference = referenceAt (text, at);

        if (! reference || canCarry (reference->codePoint))
            continue;

        result.append (text.substr (copiedUpTo, at - copiedUpTo));
        result += "&#" + std::to_string ((juce::uint32) carriable (reference->codePoint)) + ";";
        copiedUpTo = at + reference->length;
    }

    if (copiedUpTo == 0)
        return false;

    result.append (text.substr (copiedUpTo));
    mended = std::move (result);
    return true;
}
