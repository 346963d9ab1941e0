#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct XML_ParserStruct;

/** Reads a saved document with expat, a conforming and heavily fuzzed parser, into the value tree
    that the framework's own reading gives for every document it reads correctly: each element a
    node of its tag's type, its attributes properties in their order, its child elements children
    in theirs. Text, sections, comments and instructions are left out, as the framework's value
    tree leaves them out. The framework's XML reader never sees the text.

    A "base64:" attribute becomes binary data under the rest of its name, decoded as the
    framework decodes it, when its text holds the size it states (as the framework's writer
    writes it); otherwise it stays the text it is, so that no stated size is ever allocated.

    Time and memory are linear in the document's length. Where the framework's value tree or its
    writer would not be, or where no tree can stand for the document, it is refused. */
class SavedStateReader
{
public:
    /** Why a document is refused. */
    enum class Refusal
    {
        none,
        notWellFormed,        // not a well-formed UTF-8 XML document
        nestedTooDeeply,      // deeper than the framework's recursive copy and writer can safely go
        declaresDocumentType, // a document type that declares entities, defaults or an external subset
        sharesAPropertyName,  // two attributes that would become one property
        tooManyAttributes,    // more attributes on one element than the framework's writer takes in linear time
        tooManyNames          // more distinct names than the framework's name pool takes in linear time
    };

    /** Elements may nest this deep; a state the plug-in writes nests two deep. The framework copies,
        writes and releases a tree recursively, some 2.5 kB of stack per level under the address
        sanitizer, so this depth is saved even on a 256 kB stack. */
    static constexpr int maximumDepth = 64;

    /** Attributes one element may carry; a state the plug-in writes has two on each. The framework's
        writer looks every attribute up among those already written. */
    static constexpr int maximumAttributesPerElement = 1000;

    /** Distinct element and property names in one document; a state the plug-in writes has four.
        The framework keeps every name in one sorted pool that moves its entries aside for each new
        one. */
    static constexpr int maximumNames = 10000;

    SavedStateReader();
    ~SavedStateReader();

    /** Reads the whole text; why it is refused, or none. */
    Refusal read (std::string_view text);

    /** The tree read: invalid unless the text was read and not refused. */
    juce::ValueTree getTree() const { return refusal == Refusal::none ? root : juce::ValueTree(); }

private:
    void startElement (const char* name, const char** attributes);
    void endElement();
    bool addProperties (juce::ValueTree& node, const char** attributes);
    bool addProperty (juce::ValueTree& node, std::string_view name, const char* value);
    const juce::Identifier* identifierFor (std::string_view name);
    void refuse (Refusal reason);

    XML_ParserStruct* parser;
    std::unordered_map<std::string, juce::Identifier> names;
    std::vector<juce::ValueTree> openElements;
    juce::ValueTree root;
    Refusal refusal = Refusal::none;

    friend struct SavedStateReaderCallbacks;
    JUCE_DECLARE_NON_COPYABLE (SavedStateReader)
};
