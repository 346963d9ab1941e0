#include "SavedStateReader.h"

#include <expat.h>

#include <cstring>
#include <optional>

namespace
{
constexpr std::string_view binaryPrefix = "base64:";

/** The framework's reading of a binary attribute's text, "size.characters", if its characters hold
    the size it states, read as the framework reads it: a number that wraps, a sign, or more than
    the characters hold would have the framework allocate what the text states. */
std::optional<juce::var> binaryValue (const char* text)
{
    const auto* dot = std::strchr (text, '.');

    if (dot == nullptr)
        return {};

    const auto statedSize = juce::String::fromUTF8 (text, (int) (dot - text)).getIntValue();

    // The framework's decoder takes six bits from each character from '+' to 'z' and skips others.
    juce::uint64 characters = 0;
    for (const auto* c = dot + 1; *c != 0; ++c)
        characters += (unsigned char) (*c - '+') < 80 ? 1 : 0;

    if (statedSize < 0 || (juce::uint64) statedSize * 8 > characters * 6)
        return {};

    juce::MemoryBlock data;
    data.fromBase64Encoding (juce::String::fromUTF8 (text));
    return juce::var (std::move (data));
}
} // namespace

struct SavedStateReaderCallbacks
{
    static SavedStateReader& of (void* userData) { return *static_cast<SavedStateReader*> (userData); }

    static void XMLCALL startElement (void* userData, const XML_Char* name, const XML_Char** attributes)
    {
        of (userData).startElement (name, attributes);
    }

    static void XMLCALL endElement (void* userData, const XML_Char*) { of (userData).endElement(); }

    // A bare document type names the root and nothing more; anything beyond that would change
    // what the document says (entities, attribute defaults) or send for more of it.
    static void XMLCALL documentType (void* userData, const XML_Char*, const XML_Char* systemId,
                                      const XML_Char* publicId, int hasInternalSubset)
    {
        if (systemId != nullptr || publicId != nullptr || hasInternalSubset != 0)
            of (userData).refuse (SavedStateReader::Refusal::declaresDocumentType);
    }
};

SavedStateReader::SavedStateReader() : parser (XML_ParserCreate ("UTF-8"))
{
    XML_SetUserData (parser, this);
    XML_SetElementHandler (parser, SavedStateReaderCallbacks::startElement, SavedStateReaderCallbacks::endElement);
    XML_SetStartDoctypeDeclHandler (parser, SavedStateReaderCallbacks::documentType);
}

SavedStateReader::~SavedStateReader()
{
    XML_ParserFree (parser);
}

SavedStateReader::Refusal SavedStateReader::read (std::string_view text)
{
    if (parser == nullptr)
        return refusal = Refusal::notWellFormed;

    const auto status = XML_Parse (parser, text.data(), (int) text.size(), XML_TRUE);

    if (refusal == Refusal::none && status != XML_STATUS_OK)
        refusal = Refusal::notWellFormed;

    return refusal;
}

void SavedStateReader::refuse (Refusal reason)
{
    refusal = reason;
    XML_StopParser (parser, XML_FALSE);
}

void SavedStateReader::startElement (const char* name, const char** attributes)
{
    if ((int) openElements.size() >= maximumDepth)
        return refuse (Refusal::nestedTooDeeply);

    const auto* type = identifierFor (name);

    if (type == nullptr)
        return;

    juce::ValueTree node (*type);

    if (! addProperties (node, attributes))
        return;

    if (openElements.empty())
        root = node;
    else
        openElements.back().appendChild (node, nullptr);

    openElements.push_back (node);
}

// Expat still reports the end of an empty element whose start was refused.
void SavedStateReader::endElement()
{
    if (refusal == Refusal::none)
        openElements.pop_back();
}

bool SavedStateReader::addProperties (juce::ValueTree& node, const char** attributes)
{
    for (int i = 0; attributes[i] != nullptr; i += 2)
    {
        if (i / 2 >= maximumAttributesPerElement)
        {
            refuse (Refusal::tooManyAttributes);
            return false;
        }

        if (! addProperty (node, attributes[i], attributes[i + 1]))
            return false;
    }

    return true;
}

bool SavedStateReader::addProperty (juce::ValueTree& node, std::string_view name, const char* value)
{
    std::optional<juce::var> binary;

    if (name.size() > binaryPrefix.size() && name.substr (0, binaryPrefix.size()) == binaryPrefix)
        if ((binary = binaryValue (value)))
            name.remove_prefix (binaryPrefix.size());

    const auto* property = identifierFor (name);

    if (property == nullptr)
        return false;

    if (node.hasProperty (*property))
    {
        refuse (Refusal::sharesAPropertyName);
        return false;
    }

    node.setProperty (*property, binary ? *binary : juce::var (juce::String::fromUTF8 (value)), nullptr);
    return true;
}

// The framework's pool of names is searched once per distinct name, not once per use.
const juce::Identifier* SavedStateReader::identifierFor (std::string_view name)
{
    const std::string key (name);

    if (const auto known = names.find (key); known != names.end())
        return &known->second;

    if ((int) names.size() >= maximumNames)
    {
        refuse (Refusal::tooManyNames);
        return nullptr;
    }

    return &names.emplace (key, juce::Identifier (juce::String::fromUTF8 (name.data(), (int) name.size())))
                .first->second;
}
