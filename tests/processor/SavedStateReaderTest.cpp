// The plug-in reads a saved document with expat alone. For every document that the framework's
// own reader reads correctly, the tree is the one the framework's reading gives: a generated corpus
// of such documents, with every construct that reader handles as XML does, compared node by node.
#include "SavedStateReader.h"
#include "SavedStateTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace
{
/** Of the same type and equal. Binary data is compared here: the framework compares two empty
    blocks through null pointers. */
bool sameValue (const juce::var& ours, const juce::var& framework)
{
    // getBinaryData gives null for a var that holds no binary data, so a null here means that side
    // is not binary.
    const auto* oursData = ours.getBinaryData();
    const auto* frameworkData = framework.getBinaryData();

    // When either side is not binary, the two agree only if both are non-binary and equal with the
    // same type; binary against text fails.
    if (oursData == nullptr || frameworkData == nullptr)
        return oursData == frameworkData && ours.equalsWithSameType (framework);

    // Sizes must match first; for an empty block memcmp is skipped, so its data pointer is never
    // read.
    return oursData->getSize() == frameworkData->getSize()
           && (oursData->isEmpty() || std::memcmp (oursData->getData(), frameworkData->getData(), oursData->getSize()) == 0);
}

::testing::AssertionResult sameTree (const juce::ValueTree& ours, const juce::ValueTree& framework)
{
    // The first mismatch found, at any depth, is returned with a message naming both sides; the
    // recursion below passes it up unchanged.
    if (ours.getType().toString() != framework.getType().toString())
        return ::testing::AssertionFailure() << "type " << ours.getType().toString() << " for "
                                             << framework.getType().toString();

    if (ours.getNumProperties() != framework.getNumProperties())
        return ::testing::AssertionFailure() << ours.getNumProperties() << " properties of "
                                             << ours.getType().toString() << " for " << framework.getNumProperties();

    // In the same order, each of the same type with the same value.
    for (int i = 0; i < ours.getNumProperties(); ++i)
    {
        // Properties are matched by position as well as by name, so the same set in another order
        // fails.
        const auto name = ours.getPropertyName (i);
        if (name != framework.getPropertyName (i) || ! sameValue (ours[name], framework[name]))
            return ::testing::AssertionFailure() << "property " << name.toString() << "=\"" << ours[name].toString()
                                                 << "\" for " << framework.getPropertyName (i).toString() << "=\""
                                                 << framework[framework.getPropertyName (i)].toString() << "\"";
    }

    if (ours.getNumChildren() != framework.getNumChildren())
        return ::testing::AssertionFailure() << ours.getNumChildren() << " children of " << ours.getType().toString()
                                             << " for " << framework.getNumChildren();

    // Children are compared pairwise by index and recursively, after the counts are known to be
    // equal.
    for (int i = 0; i < ours.getNumChildren(); ++i)
        if (auto result = sameTree (ours.getChild (i), framework.getChild (i)); ! result)
            return result;

    return ::testing::AssertionSuccess();
}

/** Documents that use, at random, everything the framework's reader reads as XML does. */
class DocumentGenerator
{
public:
    // A fixed seed makes every run generate the same corpus, so a failing document can be
    // reproduced.
    explicit DocumentGenerator (juce::int64 seed) : random (seed) {}

    // Adds an XML declaration half the time and a DOCTYPE one time in four, with comments or
    // instructions before and after the single root element.
    juce::String document()
    {
        juce::String text;
        if (random.nextBool())
            text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" << whiteSpace();
        if (random.nextInt (4) == 0)
            text << "<!DOCTYPE " << name() << ">" << whiteSpace();
        text << outsideRoot() << element (0) << outsideRoot();
        return text;
    }

private:
    // Gives a value from 0 to n - 1.
    int below (int n) { return random.nextInt (n); }

    template <typename T, size_t n>
    const T& anyOf (const T (&items)[n])
    {
        // Picks one entry of a fixed array, each with the same chance.
        return items[(size_t) below ((int) n)];
    }

    juce::String name()
    {
        // The first character is a letter or an underscore, then 0 to 8 more from letters, digits,
        // '.', '-' and ':', so names are 1 to 9 characters long.
        static const juce::String first = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
        static const juce::String rest = first + "0123456789.-:";
        juce::String result = juce::String::charToString (first[below (first.length())]);
        for (int i = below (9); --i >= 0;)
            result << juce::String::charToString (rest[below (rest.length())]);
        return result;
    }

    juce::String whiteSpace()
    {
        // The empty entry lets some tokens follow one another with no space between them.
        const char* const spaces[] = { "", " ", "\n", "\t", "\r\n", "  \n\t" };
        return anyOf (spaces);
    }

    /** A reference to a character XML can carry, in no more digits than the framework reads. */
    juce::String reference()
    {
        // Every reference is built from one of these code points.
        const juce::uint32 codePoints[] = { 9, 10, 13, 32, 38, 60, 65, 0x7e, 0xe9, 0x20ac, 0xd7ff, 0xe000, 0xfffd, 0x1d11e, 0x10ffff };
        const auto codePoint = anyOf (codePoints);

        if (random.nextBool())
        {
            // Hex references get 0 to 8 - length leading zeros, so at most 8 digits: 65 is "41"
            // and gets up to 6 zeros, as in &#x00000041;.
            const auto digits = juce::String::toHexString ((juce::int64) codePoint);
            return "&#x" + juce::String::repeatedString ("0", below (9 - digits.length())) + digits + ";";
        }

        // Decimal references get leading zeros up to 12 digits in all: 65 gets 0 to 10 of them.
        const auto digits = juce::String ((juce::int64) codePoint);
        return "&#" + juce::String::repeatedString ("0", below (13 - digits.length())) + digits + ";";
    }

    /** Character data as it may stand between quotes or between elements. */
    juce::String characters (juce::juce_wchar quote)
    {
        const char* const entities[] = { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" };
        // Raw fragments, some of them multi-byte, are converted from UTF-8 before they are
        // appended.
        const char* const raw[] = { "1000", " ", "-6.5", "abc", ">", "]", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9d\x84\x9e", "\"", "'" };
        juce::String text;

        // Builds 0 to 5 pieces, each an entity, a character reference or a raw fragment.
        for (int i = below (6); --i >= 0;)
        {
            switch (below (3))
            {
                case 0:  text << anyOf (entities); break;
                case 1:  text << reference(); break;
                default: text << juce::String::fromUTF8 (anyOf (raw)); break;
            }
        }

        // Turns raw occurrences of the enclosing quote into its entity so an attribute value
        // cannot end early; text content passes '<', and then both raw quote characters are left
        // as they are.
        return text.replace (juce::String::charToString (quote), quote == '"' ? "&quot;" : "&apos;");
    }

    juce::String attribute (const juce::String& attributeName, bool binary)
    {
        // Either quote character is used, and the value is escaped for the chosen one.
        const auto quote = random.nextBool() ? '"' : '\'';
        const char* const aroundEquals[] = { "=", " = ", "=\n" };
        const auto value = binary ? binaryText() : characters (quote);
        return " " + attributeName + anyOf (aroundEquals) + juce::String::charToString (quote) + value
               + juce::String::charToString (quote);
    }

    /** Binary data as the framework's writer writes it, now and then a text that only looks so. */
    juce::String binaryText()
    {
        // One time in five the value has no dot, so a base64: attribute carries plain text that
        // must read the same as the framework reads it.
        if (below (5) == 0)
            return "no dot";

        // From 0 to 19 random bytes, so empty blocks occur and reach the empty-data case of
        // sameValue.
        juce::MemoryBlock data ((size_t) below (20));
        for (size_t i = 0; i < data.getSize(); ++i)
            data[i] = (char) below (256);
        return data.toBase64Encoding();
    }

    juce::String attributeList()
    {
        // The set holds names without the base64: prefix, so a name is never used twice, whether
        // plain or prefixed.
        std::set<juce::String> propertyNames;
        juce::String text;

        for (int i = below (5); --i >= 0;)
        {
            const bool binary = below (4) == 0;
            const auto propertyName = name();

            // A repeated name is skipped, so a list can have fewer attributes than loop turns.
            if (! propertyNames.insert (propertyName).second)
                continue;

            text << attribute (binary ? "base64:" + propertyName : propertyName, binary);
        }

        return text;
    }

    // Every '-' becomes '+', so the text can never hold "--" or end in '-' before the closing
    // "-->".
    juce::String comment() { return "<!-- " + characters ('"').replace ("-", "+") + " -->"; }
    // Colons are removed from the target, and the appended 'x' keeps it from ever being exactly
    // "xml".
    juce::String instruction() { return "<?" + name().replace (":", "") + "x keep " + characters ('"') + "?>"; }
    // The raw '&' and '<' inside the section test that CDATA content is taken as text and not as
    // markup.
    juce::String section() { return "<![CDATA[" + characters ('"') + " & < ]]>"; }

    juce::String outsideRoot()
    {
        juce::String text;
        // Puts 0 to 2 comments or instructions, each with optional white space around it.
        for (int i = below (3); --i >= 0;)
            text << whiteSpace() << (random.nextBool() ? comment() : instruction()) << whiteSpace();
        return text;
    }

    /** An element's content. An instruction is followed by markup only: the framework's reader loops
        on text after one. */
    juce::String content (int depth)
    {
        juce::String text;

        // The root's content (depth 1) can have up to 7 items and deeper elements up to 3, so
        // documents stay small.
        for (int i = below (depth == 1 ? 8 : 4); --i >= 0;)
        {
            switch (below (6))
            {
                case 0:  text << whiteSpace() << characters ('<'); break;
                case 1:  text << comment(); break;
                case 2:  text << section(); break;
                // The instruction is followed by white space and an element, never by text.
                case 3:  text << instruction() << whiteSpace() << element (depth); break;
                default: text << whiteSpace() << element (depth); break;
            }
        }

        return text + whiteSpace();
    }

    juce::String element (int depth)
    {
        const auto type = name();
        // Carriage returns are dropped from the white space placed before a start tag's end.
        const auto start = "<" + type + attributeList() + whiteSpace().replace ("\r", "");

        // At depth 4 every element is empty, so the root at depth 0 has at most four levels of
        // elements under it; other elements are empty one time in three.
        if (depth >= 4 || below (3) == 0)
            return start + "/>";

        // The closing tag repeats the same name and may have white space before its '>'.
        return start + ">" + content (depth + 1) + "</" + type + whiteSpace() + ">";
    }

    juce::Random random;
};
} // namespace

TEST (SavedStateReader, BuildsTheTreeOfTheFrameworksReadingForEveryDocumentItReadsCorrectly)
{
    // The fixed seed gives the same 3000 documents on every run.
    DocumentGenerator generator (0x0e1e3e47);

    for (int i = 0; i < 3000; ++i)
    {
        const auto text = generator.document();
        SCOPED_TRACE (text);

        // A null result from the framework parser would mean the document is not one it reads, so
        // the test stops there instead of comparing.
        const auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        // Our reader gets the document's UTF-8 bytes; it must accept them with no refusal and
        // build the same tree that ValueTree::fromXml builds from the framework's parse.
        const auto reading = SavedStateGuard::read (blobOf (text).getData(), (int) blobOf (text).getSize());
        ASSERT_EQ (reading.refusal, SavedStateGuard::Refusal::none);
        ASSERT_TRUE (sameTree (reading.state, juce::ValueTree::fromXml (*xml)));
    }
}
