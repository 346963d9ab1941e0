#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/** The characters that XML 1.0 can carry, and what the saved state holds in place of the others.

    The framework's writer writes every character as a reference that XML cannot carry, control
    characters and non-characters included, and earlier versions of the plug-in saved such
    references when a gain text held one. Each of these characters is stored as one that the
    framework's number reader treats alike: a space for the white space among them, else U+FFFD. */
class XmlCharacters
{
public:
    /** The character itself if XML can carry it, else the one stored in its place. */
    static juce::juce_wchar carriable (juce::juce_wchar c) noexcept;

    /** The text with every character replaced by its carriable one; time linear in its length. */
    static juce::String carriable (const juce::String& text);

    /** Rewrites every numeric character reference to a code point that XML cannot carry into a
        reference to the character stored in its place, so that a conforming parser reads such a
        document as the plug-in would have stored it. A reference beyond Unicode is left as it is.
        Returns false, with `mended` untouched, when the text holds no such reference. Time linear
        in the text's length, whatever its references' digits. */
    static bool mendReferences (std::string_view text, std::string& mended);
};
