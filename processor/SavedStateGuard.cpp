#include "SavedStateGuard.h"

#include "ParameterValueTexts.h"

#include <expat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string_view>

namespace
{
using Refusal = SavedStateGuard::Refusal;

bool isFrameworkWhitespace (char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The framework allocates a binary attribute's stated size as it stands, reading it as its own
// integer reader does (wrapping, a leading minus negating). Its writer states n bytes in at least
// 4n/3 characters, so no more than that is ever needed.
bool statedSizeFitsText (std::string_view value, size_t dot)
{
    size_t i = 0;
    while (i < dot && isFrameworkWhitespace (value[i]))
        ++i;

    const bool negative = i < dot && value[i] == '-';
    i += negative ? 1 : 0;

    juce::uint32 size = 0;
    for (; i < dot && value[i] >= '0' && value[i] <= '9'; ++i)
        size = size * 10u + (juce::uint32) (value[i] - '0');

    if (size == 0)
        return true;

    return ! negative && size <= (juce::uint32) std::numeric_limits<int>::max()
           && (juce::uint64) size * 4 <= (juce::uint64) (value.size() - dot - 1) * 3;
}

/** Follows expat through the document and stops it at the first reason to refuse. */
class ExpatScreen
{
public:
    ExpatScreen() : parser (XML_ParserCreate ("UTF-8"), &XML_ParserFree)
    {
        XML_SetUserData (parser.get(), this);
        XML_SetElementHandler (parser.get(), startElement, endElement);
        XML_SetCharacterDataHandler (parser.get(), characters);
        XML_SetProcessingInstructionHandler (parser.get(), instruction);
        XML_SetStartCdataSectionHandler (parser.get(), cdataSection);
        XML_SetStartDoctypeDeclHandler (parser.get(), documentType);
    }

    Refusal read (std::string_view text)
    {
        const auto status = XML_Parse (parser.get(), text.data(), (int) text.size(), XML_TRUE);

        if (refusal == Refusal::none && status != XML_STATUS_OK)
            refusal = Refusal::notWellFormed;

        return refusal;
    }

private:
    static ExpatScreen& of (void* userData) { return *static_cast<ExpatScreen*> (userData); }

    void refuse (Refusal reason)
    {
        refusal = reason;
        XML_StopParser (parser.get(), XML_FALSE);
    }

    static void XMLCALL startElement (void* userData, const XML_Char*, const XML_Char** attributes)
    {
        auto& screen = of (userData);
        screen.instructionBeforeText = false;

        if (++screen.depth > SavedStateGuard::maximumDepth)
            return screen.refuse (Refusal::nestedTooDeeply);

        screen.checkAttributes (attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*)
    {
        auto& screen = of (userData);
        screen.instructionBeforeText = false;
        --screen.depth;
    }

    // The framework's reader skips an instruction as if it were white space, finds text, steps
    // back to before the instruction to read the text, and so on for ever.
    static void XMLCALL instruction (void* userData, const XML_Char*, const XML_Char*)
    {
        auto& screen = of (userData);
        screen.instructionBeforeText = screen.depth > 0;
    }

    static void XMLCALL characters (void* userData, const XML_Char* text, int length)
    {
        auto& screen = of (userData);

        if (screen.instructionBeforeText
            && std::string_view (text, (size_t) length).find_first_not_of (" \t\r\n") != std::string_view::npos)
            screen.refuse (Refusal::textAfterInstruction);
    }

    static void XMLCALL cdataSection (void* userData)
    {
        of (userData).instructionBeforeText = false;
    }

    // The framework reads declarations on its own terms: it drops attribute defaults, reads an
    // entity declared elsewhere as its name, and counts brackets inside quoted text.
    static void XMLCALL documentType (void* userData, const XML_Char*, const XML_Char* systemId,
                                      const XML_Char* publicId, int hasInternalSubset)
    {
        if (systemId != nullptr || publicId != nullptr || hasInternalSubset != 0)
            of (userData).refuse (Refusal::declaresDocumentType);
    }

    // The value tree turns an attribute "base64:x" whose text has a dot into binary data named "x".
    void checkAttributes (const XML_Char** attributes)
    {
        std::set<std::string_view> propertyNames;

        for (auto** attribute = attributes; *attribute != nullptr; attribute += 2)
        {
            const std::string_view name (attribute[0]), value (attribute[1]);
            const auto dot = value.find ('.');
            const bool binary = name.substr (0, 7) == "base64:" && dot != std::string_view::npos;

            if (binary && ! statedSizeFitsText (value, dot))
                return refuse (Refusal::binaryLargerThanText);

            if (! propertyNames.insert (binary ? name.substr (7) : name).second)
                return refuse (Refusal::sharesAPropertyName);
        }
    }

    std::unique_ptr<XML_ParserStruct, decltype (&XML_ParserFree)> parser;
    Refusal refusal = Refusal::none;
    int depth = 0;
    bool instructionBeforeText = false;
};

// XML 1.0 cannot carry these characters, not even as references, and the framework's writer
// writes them as references all the same. Each is replaced by a character that the framework's
// number reader treats alike: a space for the white space among them, else U+FFFD.
juce::String withCharactersXmlCanCarry (const juce::String& text)
{
    juce::String result;
    result.preallocateBytes (text.getNumBytesAsUTF8());

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        if (c == 0x0b || c == 0x0c)
            c = ' ';
        else if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0xd800 && c <= 0xdfff) || c == 0xfffe
                 || c == 0xffff || c > 0x10ffff)
            c = 0xfffd;

        result += c;
    }

    return result;
}
} // namespace

// The text is the part of the blob that the framework reads: at most the stated length, up to the
// first zero byte.
SavedStateGuard::Refusal SavedStateGuard::screen (const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    if (sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (bytes) != 0x21324356)
        return Refusal::none;

    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length <= 0)
        return Refusal::none;

    const std::string_view text (bytes + 8, (size_t) juce::jmin (sizeInBytes - 8, length));
    return ExpatScreen().read (text.substr (0, text.find ('\0')));
}

juce::var SavedStateGuard::storableValue (const juce::var& value, const juce::RangedAudioParameter& parameter)
{
    auto result = value;

    if (value.isString())
        if (const auto text = withCharactersXmlCanCarry (withReadableExponent (value.toString())); text != value.toString())
            result = text;

    const auto number = (double) result;

    if (std::isfinite (number))
        return result;

    // As text: a text that replaces a number always counts as a change in the tree.
    const auto taken = parameter.convertFrom0to1 (parameter.convertTo0to1 (std::isnan (number) ? 0.0f : (float) number));
    return juce::var ((double) taken).toString();
}

void SavedStateGuard::mendValues (juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
    {
        const auto* parameter = parameters.getParameter (child.getProperty ("id").toString());

        // Binary data reads as 0 and needs nothing; comparing an empty block reads a null pointer.
        if (const auto& value = child.getProperty ("value"); parameter != nullptr && value.isString())
            if (const auto storable = storableValue (value, *parameter); storable.toString() != value.toString())
                child.setProperty ("value", storable, nullptr);
    }
}
