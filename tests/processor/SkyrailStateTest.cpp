/*
 * Checks how the processor saves its parameters to a blob and restores them, using helpers such as
 * save, restore, blobOf and documentOf from the test support header. The StateTest fixture moves
 * two parameters off their defaults and records every notification, both to the host and to the
 * processor's own listener. Most cases then restore a hand-made blob and check three things: the
 * resulting values, the bytes of the next save, and who was told. The SavedStateRefusals tests run
 * the framework's own XML and ValueTree code directly, to show what it does with texts that the
 * guard refuses or treats with care.
 */
#include "SavedStateGuard.h"
#include "SavedStateTestSupport.h"
#include "SkyrailAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <unistd.h>
#include <cmath>
#include <optional>
#include <thread>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
/** A document whose '#' is replaced by bytes that need not be UTF-8. */
juce::MemoryBlock blobWithBytes (const juce::String& document, const std::string& bytes)
{
    // The document must hold a '#'; only the first one is replaced. Working on a std::string lets
    // the given bytes reach the blob as bytes rather than as characters.
    auto text = document.toStdString();
    return blobOfBytes (text.replace (text.find ('#'), 1, bytes));
}

using BlobCases = std::vector<std::pair<juce::String, juce::MemoryBlock>>;

void set (SkyrailAudioProcessor& processor, const juce::String& id, float value)
{
    // The id must name a parameter of the layout, or the pointer used below is null.
    auto* parameter = processor.parameters.getParameter (id);
    // The plain value is turned into a normalised one first, so callers pass values in the
    // parameter's own units, such as 800 for freq. Going through setValueNotifyingHost means the
    // host and the processor's listener both hear of the change.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** The processor, with its own parameter listener recorded: which parameter, on which thread. */
struct RecordingProcessor : SkyrailAudioProcessor
{
    // Records the call before forwarding it, so the recorded order is the order of the calls. The
    // base class still does whatever it does with the change.
    void parameterChanged (const juce::String& id, float newValue) override
    {
        ownListenerCalls.emplace_back (id, std::this_thread::get_id());
        SkyrailAudioProcessor::parameterChanged (id, newValue);
    }

    // Each entry holds the parameter id and the thread the call ran on. Tests compare these
    // against the restoring thread.
    std::vector<std::pair<juce::String, std::thread::id>> ownListenerCalls;
};

/** Stands for the host: every parameter change the processor reports. */
struct HostListener : juce::AudioProcessorListener
{
    // Records the index and the normalised value exactly as reported. Tests match the index
    // against layoutOrder.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override
    {
        changes.emplace_back (index, newValue);
    }

    // Only parameter changes matter to these tests, so other change reports are dropped.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

/** A processor away from its defaults, with every notification of a restore recorded. */
class StateTest : public ::testing::Test
{
protected:
    // Tone and mix start at 0 and 50 in the default document. Moving them to 2 and 20 means a
    // restore that wrongly fell back to defaults would show up.
    void SetUp() override
    {
        set (processor, "tone", 2.0f);
        set (processor, "mix", 20.0f);
        processor.prepareToPlay (48000.0, 64);
        // The host is attached after the two sets, so their notifications never reach it.
        processor.addListener (&host);
        // The sets above were recorded by the processor's own listener, so the record is cleared
        // here. Each test then starts with both records empty.
        processor.ownListenerCalls.clear();
    }

    // host is declared after processor and is therefore destroyed first. Removing it here keeps
    // the processor from holding a pointer to a destroyed listener.
    void TearDown() override { processor.removeListener (&host); }

    bool nobodyWasNotified() const { return host.changes.empty() && processor.ownListenerCalls.empty(); }

    /** Each blob must leave the parameters, the saved bytes and every listener alone. */
    void expectEachIgnored (const BlobCases& cases)
    {
        // The values and bytes every case must leave behind, taken once before any case runs.
        const auto before = allValues (processor);
        const auto saved = save (processor);

        for (const auto& [label, blob] : cases)
        {
            SCOPED_TRACE (label);
            // Restoring the processor's own blob notifies nobody. Resetting this way keeps a case
            // that did change something from spoiling the cases after it.
            restore (processor, saved); // whatever an earlier case did
            // Clears the records after the reset, so only the restore of the case under test can
            // fill them.
            processor.ownListenerCalls.clear();
            host.changes.clear();

            restore (processor, blob);
            // A refused blob must not half-apply: every value, the saved bytes and both records
            // must match the state from before.
            EXPECT_EQ (allValues (processor), before);
            EXPECT_EQ (save (processor), saved);
            EXPECT_TRUE (nobodyWasNotified());
        }
    }

    RecordingProcessor processor;
    HostListener host;
};
} // namespace

TEST (SkyrailState, FreshProcessorSavesTheDefaultDocument)
{
    SkyrailAudioProcessor processor;
    const auto blob = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // A header is eight bytes and a zero byte follows the text, so nine bytes is the least a blob
    // can hold. This assertion also keeps the reads below inside the block.
    ASSERT_GT (blob.getSize(), 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length field is little-endian. For example, bytes 4 to 7 of 10 01 00 00 read as 0x110,
    // which is 272.
    const auto length = juce::uint32 (bytes[4]) | juce::uint32 (bytes[5]) << 8 | juce::uint32 (bytes[6]) << 16
                        | juce::uint32 (bytes[7]) << 24;
    // Eight header bytes plus the text plus the trailing zero: a text of 272 bytes gives a blob of
    // 281.
    EXPECT_EQ (blob.getSize(), length + 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // One line: the declaration, one space, then children in ascending order of identifiers,
    // each with its id before its value.
    const auto expected = documentWith ("<PARAM id=\"freq\" value=\"800.0\"/>"
                                        "<PARAM id=\"input\" value=\"0.0\"/>"
                                        "<PARAM id=\"mix\" value=\"50.0\"/>"
                                        "<PARAM id=\"noise\" value=\"-6.0\"/>"
                                        "<PARAM id=\"output\" value=\"0.0\"/>"
                                        "<PARAM id=\"peak\" value=\"0.0\"/>"
                                        "<PARAM id=\"tone\" value=\"0.0\"/>"
                                        "<PARAM id=\"width\" value=\"1.0\"/>");
    EXPECT_EQ (documentOf (blob), expected);
    // The length field counts the UTF-8 bytes of the text, without the trailing zero.
    EXPECT_EQ (length, expected.getNumBytesAsUTF8());
}

TEST (SkyrailState, ValuesAreWrittenSoThatTheyReadBackExactly)
{
    SkyrailAudioProcessor source;
    const std::pair<const char*, float> values[] = {
        { "noise", -35.99f }, { "tone", 1.0f }, { "mix", 12.5f },   { "freq", 19999.0f },
        { "width", 0.1f },    { "peak", 23.99f }, { "input", -0.01f }, { "output", 24.0f },
    };
    for (const auto& [id, value] : values)
        set (source, id, value);

    const auto blob = save (source);
    EXPECT_EQ (save (source), blob); // a second save changes nothing
    // 0.1f is written as the double it really holds, to 16 significant digits, so reading it back
    // yields the same float.
    EXPECT_TRUE (documentOf (blob).contains ("<PARAM id=\"width\" value=\"0.1000000014901161\"/>"));
    // 12.5 is exact in binary, so its shortest form already reads back unchanged.
    EXPECT_TRUE (documentOf (blob).contains ("<PARAM id=\"mix\" value=\"12.5\"/>"));

    SkyrailAudioProcessor restored;
    restore (restored, blob);
    EXPECT_EQ (allValues (restored), allValues (source));
    // Restoring elsewhere and saving again must reproduce the source's bytes, not merely its
    // values.
    EXPECT_EQ (save (restored), blob);
}

TEST_F (StateTest, RestoringItsOwnBlobChangesNothingAndNotifiesNobody)
{
    const auto blob = save (processor);
    const auto before = allValues (processor);

    restore (processor, blob);

    EXPECT_EQ (allValues (processor), before);
    // An unchanged restore must report nothing, neither to the host nor to the processor's own
    // listener.
    EXPECT_TRUE (nobodyWasNotified());
    EXPECT_EQ (save (processor), blob);
}

TEST_F (StateTest, BlobsWithoutAValidHeaderAreIgnored)
{
    const auto text = documentWith ("<PARAM id=\"freq\" value=\"1000\"/><PARAM id=\"tone\" value=\"1\"/>");
    const auto valid = blobOf (text);
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();

    BlobCases cases;
    // Sizes 0 to 8 cut the blob inside its header or right at its end, before any text.
    for (size_t size = 0; size <= 8; ++size)
        cases.emplace_back ("first " + juce::String (size) + " bytes", juce::MemoryBlock (valid.getData(), size));

    auto otherMagic = valid;
    otherMagic[0] = 0x57;
    cases.emplace_back ("another magic", otherMagic);
    auto swappedMagic = valid;
    // The same four bytes in reverse order must not be accepted as the magic.
    swappedMagic.copyFrom ("\x21\x32\x43\x56", 0, 4);
    cases.emplace_back ("magic in the other byte order", swappedMagic);

    cases.emplace_back ("length 0", blobOf (text, 0u));
    cases.emplace_back ("length with the top bit set", blobOf (text, 0x80000000u | length));
    cases.emplace_back ("length of all ones", blobOf (text, 0xffffffffu));
    // indexOf gives a character index, which is the byte count for this ASCII text. The text read
    // would then stop before the root is closed.
    cases.emplace_back ("length ending before the root's closing tag",
                        blobOf (text, (juce::uint32) text.indexOf ("</PARAMETERS>")));
    cases.emplace_back ("length ending inside the first child", blobOf (text, (juce::uint32) text.indexOf ("1000")));

    expectEachIgnored (cases);
    // A null pointer with size zero must also do nothing, and notify nobody.
    processor.setStateInformation (nullptr, 0);
    EXPECT_TRUE (nobodyWasNotified());
}

TEST_F (StateTest, TextsThatAreNoDocumentOrHaveAnotherRootAreIgnored)
{
    const char* documents[] = {
        "<PARAMETERS><PARAM id=\"freq\" value=\"1000\"/>",
        "<PARAMETERS><PARAM id=\"freq\" value=\"1000\"></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"freq\" value=\"1000\"/><PARAMETERS>",
        "PARAMETERS freq 1000",
        "",
        "<PARAM id=\"freq\" value=\"1000\"/>",
        "<STATE><PARAM id=\"freq\" value=\"1000\"/></STATE>",
        "<PARAMETERS2><PARAM id=\"freq\" value=\"1000\"/></PARAMETERS2>",
    };

    BlobCases cases;
    // Each text gets the usual declaration, so only the document itself is at fault.
    for (const auto* document : documents)
        cases.emplace_back (document, blobOf (declaration + document));

    // Bytes that are not UTF-8, wherever they stand.
    const auto withGain = documentWith ("<PARAM id=\"freq\" value=\"1000\"/><PARAM id=\"gain\" value=\"#\"/>");
    cases.emplace_back ("a byte that starts no UTF-8 sequence", blobWithBytes (withGain, "\xff"));
    cases.emplace_back ("a UTF-8 sequence cut short", blobWithBytes (withGain, "\xe2\x82"));
    cases.emplace_back ("an overlong UTF-8 sequence", blobWithBytes (withGain, "\xc0\xb2"));
    cases.emplace_back ("a UTF-16 surrogate", blobWithBytes (withGain, "\xed\xa0\x80"));
    // The '#' follows the whole document, so the cut sequence is the very last byte of the blob.
    cases.emplace_back ("a UTF-8 sequence cut by the end of the text",
                        blobWithBytes (documentWith ("<PARAM id=\"freq\" value=\"1000\"/>") + "#", "\xf0"));

    expectEachIgnored (cases);
}

// Every reason to refuse, each with texts it condemns. None of them is ever written by the plug-in,
// and the tests below show what the framework would do with some of them.
TEST_F (StateTest, EachReasonToRefuseLeavesEverythingAsItWas)
{
    using Refusal = SavedStateGuard::Refusal;
    const juce::String freq = "<PARAM id=\"freq\" value=\"1000\"/>";
    // The attribute cases below use one more than this, while the well-formed test uses exactly
    // this many.
    const auto limit = SavedStateReader::maximumAttributesPerElement;
    const std::tuple<Refusal, const char*, juce::MemoryBlock> cases[] = {
        { Refusal::notWellFormed, "undefined entity", blobOf (documentWith (freq + "<X a=\"&nbsp;\"/>")) },
        { Refusal::notWellFormed, "reference without semicolon", blobOf (documentWith (freq + "<X a=\"&amp\"/>")) },
        { Refusal::notWellFormed, "empty reference", blobOf (documentWith (freq + "<X a=\"&#;\"/>")) },
        { Refusal::notWellFormed, "reference beyond Unicode", blobOf (documentWith (freq + "<X a=\"&#xFFFFFFFF;\"/>")) },
        { Refusal::notWellFormed, "zero-padded reference beyond Unicode", blobOf (documentWith (freq + "<X a=\"&#x000110000;\"/>")) },
        { Refusal::notWellFormed, "a raw control character", blobWithBytes (documentWith (freq + "<X a=\"#\"/>"), "\x01") },
        { Refusal::notWellFormed, "reference cut by the end of the text", blobOf (documentWith (freq) + "&#x3") },
        { Refusal::notWellFormed, "repeated value", blobOf (documentWith ("<PARAM id=\"freq\" value=\"1000\" value=\"2000\"/>")) },
        { Refusal::notWellFormed, "repeated id", blobOf (documentWith ("<PARAM id=\"freq\" id=\"mix\" value=\"75\"/>")) },
        { Refusal::notWellFormed, "closing tag of another element", blobOf (documentWith ("<PARAM id=\"freq\" value=\"1000\"></X>")) },
        { Refusal::nestedTooDeeply, "one level too deep", blobOf (documentNestedTo (SavedStateReader::maximumDepth + 1)) },
        { Refusal::nestedTooDeeply, "a million levels", blobOf (documentNestedTo (1000000)) },
        { Refusal::declaresDocumentType, "an entity", blobOf (declaration + "<!DOCTYPE PARAMETERS [<!ENTITY f \"1000\">]>"
                                                          + "<PARAMETERS><PARAM id=\"freq\" value=\"&f;\"/></PARAMETERS>") },
        { Refusal::declaresDocumentType, "an attribute default", blobOf (declaration + "<!DOCTYPE PARAMETERS [<!ATTLIST PARAM value CDATA \"1000\">]>"
                                                                   + "<PARAMETERS><PARAM id=\"freq\"/></PARAMETERS>") },
        { Refusal::declaresDocumentType, "an external subset", blobOf (declaration + "<!DOCTYPE PARAMETERS SYSTEM \"state.dtd\">"
                                                                 + "<PARAMETERS><PARAM id=\"freq\" value=\"&f;\"/></PARAMETERS>") },
        { Refusal::sharesAPropertyName, "binary value before text", blobOf (documentWith ("<PARAM id=\"freq\" base64:value=\"3.AAAA\" value=\"1000\"/>")) },
        { Refusal::sharesAPropertyName, "binary id after text", blobOf (documentWith ("<PARAM id=\"freq\" base64:id=\"4.ZnJlcQ==\" value=\"1000\"/>")) },
        { Refusal::tooManyAttributes, "one more attribute than allowed", blobOf (documentWith (freq + "<X" + attributes (limit + 1) + "/>")) },
        { Refusal::tooManyAttributes, "one more on the root", blobOf (declaration + "<PARAMETERS" + attributes (limit + 1) + ">" + freq + "</PARAMETERS>") },
        { Refusal::tooManyNames, "one more name than allowed", blobOf (documentWith (freq + distinctSiblings (SavedStateReader::maximumNames - 3))) },
    };

    BlobCases blobs;
    for (const auto& [reason, label, blob] : cases)
    {
        SCOPED_TRACE (label);
        // Each blob must be refused for its stated reason, not merely for some reason.
        EXPECT_EQ (refusalOf (blob), reason);
        blobs.emplace_back (label, blob);
    }

    // Refused for a known reason, each blob must then also leave every value, byte and listener as
    // it was.
    expectEachIgnored (blobs);
}

// Well-formed documents: each is restored, and what it holds beside the parameters is saved again
// as it was read. Some of them the framework's own reader would loop on, allocate for or misread.
TEST_F (StateTest, WellFormedDocumentsAreRestored)
{
    const juce::String freq = "<PARAM id=\"freq\" value=\"1000\"/>";
    const std::pair<const char*, juce::String> cases[] = {
        { "an ampersand in a comment", documentWith (freq + "<!-- a & b -->") },
        { "zero-padded character references", documentWith ("<PARAM id=\"freq\" value=\"&#00049;&#x0030;00\"/>") },
        { "references padded past the framework's digits", documentWith ("<PARAM id=\"freq\" value=\"&#x0000000031;&#0000000000048;00\"/>") },
        { "a typed text that mentions base64:", documentWith ("<PARAM id=\"freq\" value=\"1000 base64:\"/>") },
        { "a thousand unknown children", documentWith (freq + repeated ("<X note=\"&lt;!DOCTYPE x&gt;\"/>", 1000)) },
        { "as deep as allowed", documentNestedTo (SavedStateReader::maximumDepth) },
        { "a bare document type", declaration + "<!DOCTYPE PARAMETERS><PARAMETERS>" + freq + "</PARAMETERS>" },
        { "instructions followed by markup", declaration + "<?note?><PARAMETERS><?note?>" + freq + "<X><?note?> </X></PARAMETERS>" },
        { "an instruction followed by text", documentWith (freq + "<?note?>text") },
        { "an instruction followed by a reference", documentWith (freq + "<X><?pi?>&#32;</X>") },
        { "text on both sides of an instruction", documentWith (freq + "a<?note?>b") },
        { "text, references and sections", documentWith (freq + "a &amp; b<![CDATA[ ]] & < ]]>") },
        { "binary data its text holds", documentWith (freq + "<X base64:blob=\"3.AAAA\" base64:note=\"no dot\"/>") },
        { "binary sizes its text cannot hold", documentWith (freq + "<X base64:a=\"16777216.AAAA\" base64:b=\"4.AAAA\" base64:c=\"-24.AAAA\""
                                                              " base64:d=\"4294967295.AAAA\" base64:e=\"+4294967295.AAAA\""
                                                              " base64:f=\"18446744073709551617.AAAA\"/>") },
        { "as many attributes as allowed", documentWith (freq + "<X" + attributes (SavedStateReader::maximumAttributesPerElement) + "/>") },
        { "as many names as allowed", documentWith (freq + distinctSiblings (SavedStateReader::maximumNames - 4)) },
    };

    for (const auto& [label, document] : cases)
    {
        SCOPED_TRACE (label);
        // Resetting freq to 800 before each case means reading 1000 afterwards proves this
        // document was applied.
        set (processor, "freq", 800.0f);
        const auto blob = blobOf (document);

        // The guard must accept each of these, including those that sit at a limit it enforces.
        EXPECT_EQ (refusalOf (blob), SavedStateGuard::Refusal::none);
        restore (processor, blob);
        EXPECT_EQ (valueOf (processor, "freq"), 1000.0f);

        // Saved, restored elsewhere and saved again, it gives the same bytes.
        const auto saved = save (processor);
        SkyrailAudioProcessor reopened;
        restore (reopened, saved);
        // Whatever the document held beside the parameters must survive a second round unchanged.
        EXPECT_EQ (save (reopened), saved);
    }
}

TEST_F (StateTest, BinaryDataIsKeptAndAStatedSizeItsTextCannotHoldStaysText)
{
    // The framework's decoder skips the space, so three characters cannot hold three bytes.
    const juce::String element = "<X base64:blob=\"3.AAAA\" base64:note=\"no dot\" base64:big=\"+4294967295.AAAA\""
                                 " base64:spaced=\"3.AAA \"/>";
    // The assertion stops the test if the document was refused, before the saved text is
    // inspected.
    restore (processor, blobOf (documentWith ("<PARAM id=\"freq\" value=\"1000\"/>" + element)));
    ASSERT_EQ (valueOf (processor, "freq"), 1000.0f);

    // The binary data in the framework's own encoding of it; the others as the texts they are.
    const auto saved = documentOf (save (processor));
    // The element must come back exactly as written: the valid binary entry as the same encoding,
    // and the entries whose size their text cannot hold as plain text.
    EXPECT_TRUE (saved.contains (element)) << saved;
}

// What the framework would do with some of these texts, had it been given them.

TEST (SavedStateRefusals, FrameworkCopiesAndWritesTreesRecursively)
{
    // Death tests re-run the test binary in the child under this style, which is the style suited
    // to a process that runs threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // A save, on a host's thread with 256 kB of stack, of a tree nested 20,000 levels deep.
    const auto saveDeepTree = [] {
        struct Saver : juce::Thread
        {
            // The thread is given a 256 kB stack, as a host's thread might be.
            Saver() : juce::Thread ("saver", 256 * 1024) {}
            void run() override { tree.createXml(); }
            juce::ValueTree tree { "X" };
        } saver;

        auto deepest = saver.tree;
        // Starting at level 1 appends 19,999 children below the root, which makes 20,000 nested
        // elements in all.
        for (int level = 1; level < 20000; ++level)
        {
            const juce::ValueTree child ("X");
            deepest.appendChild (child, nullptr);
            // Moving deepest down to the new child makes the next append nest one level further.
            deepest = child;
        }

        saver.startThread();
        saver.waitForThreadToExit (-1);
    };

    // The empty pattern accepts any output; the test only requires the child process to die.
    EXPECT_DEATH (saveDeepTree(), "");
}

TEST (SavedStateRefusals, NestingAsDeepAsAllowedIsRestoredAndSavedOnASmallStack)
{
    // Hosts restore and save on threads of their own, some with far less stack than a main thread.
    struct Restorer : juce::Thread
    {
        // This uses the same 256 kB stack as the framework test above, but a document only as deep
        // as the reader allows.
        Restorer() : juce::Thread ("restorer", 256 * 1024) {}
        void run() override
        {
            restore (processor, blobOf (documentNestedTo (SavedStateReader::maximumDepth)));
            saved = save (processor);
        }
        SkyrailAudioProcessor processor;
        juce::MemoryBlock saved;
    } restorer;

    ASSERT_TRUE (restorer.startThread());
    // Waits up to 60,000 ms. A timeout fails the test instead of leaving it hanging.
    ASSERT_TRUE (restorer.waitForThreadToExit (60000));
    EXPECT_EQ (valueOf (restorer.processor, "freq"), 1000.0f);
    // The nesting is saved again: at least maximumDepth - 2 opening X tags in a row.
    EXPECT_TRUE (documentOf (restorer.saved).contains (repeated ("<X>", SavedStateReader::maximumDepth - 2)));
}

TEST (SavedStateRefusals, FrameworkReaderNeverReturnsFromTextAfterAnInstruction)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    const auto text = documentWith ("<?note?>text");
    // The reader of a document this short returns within microseconds, or never.
    EXPECT_EXIT (
        [&] {
            // SIGALRM's default action ends the process after two seconds if parseXML has not
            // returned by then.
            alarm (2);
            juce::parseXML (text);
            // This is reached only if parsing returns, and the test counts a normal exit as a
            // failure because it expects death by SIGALRM.
            std::exit (0);
        }(),
        ::testing::KilledBySignal (SIGALRM), "");
}

TEST (SavedStateRefusals, FrameworkAllocatesTheStatedSizeOfBinaryData)
{
    const auto xml = juce::parseXML (documentWith ("<X base64:data=\"16777216.AAAA\"/>"));
    ASSERT_NE (xml, nullptr);
    const auto tree = juce::ValueTree::fromXml (*xml);

    const auto* data = tree.getChild (0).getProperty ("data").getBinaryData();
    ASSERT_NE (data, nullptr);
    // The stated size is 16,777,216 bytes, although "AAAA" decodes to just three.
    EXPECT_EQ (data->getSize(), 16777216u) << "from four characters of text";
}

TEST (SavedStateRefusals, FrameworkReadsAnotherAttributeThanTheOneNamed)
{
    const auto xml = juce::parseXML (documentWith ("<PARAM id=\"freq\" base64:value=\"3.AAAA\" value=\"1000\"/>"));
    ASSERT_NE (xml, nullptr);
    const auto tree = juce::ValueTree::fromXml (*xml);

    // The value the parameter state reads is the binary one.
    EXPECT_TRUE (tree.getChild (0).getProperty ("value").isBinaryData());
    // Converted to a float, the binary property gives 0, not the 1000 in the plain attribute.
    EXPECT_EQ ((float) tree.getChild (0).getProperty ("value"), 0.0f);
}

TEST_F (StateTest, LengthFieldLongerThanTheDataReadsWhatIsThere)
{
    const auto text = documentWith ("<PARAM id=\"freq\" value=\"1000\"/>");
    const auto length = (juce::uint32) text.getNumBytesAsUTF8();

    // Each case holds a label, the length field to write, and whether a zero byte follows the
    // text.
    const std::tuple<const char*, juce::uint32, bool> cases[] = {
        { "one more, terminated", length + 1, true },
        { "far more, terminated", length + 1000, true },
        { "largest positive, unterminated", 0x7fffffffu, false },
        { "one more, unterminated", length + 1, false },
    };

    for (const auto& [label, lengthField, terminator] : cases)
    {
        SCOPED_TRACE (label);
        set (processor, "freq", 800.0f);
        // In every case the whole document is still read, whatever the field claims beyond it.
        restore (processor, blobOf (text, lengthField, terminator));
        EXPECT_EQ (valueOf (processor, "freq"), 1000.0f);
    }
}

TEST_F (StateTest, RootSpelledInLowerCaseIsAcceptedAndKept)
{
    restore (processor, blobOf (documentWith ("<PARAM id=\"freq\" value=\"1000\"/>", "parameters")));
    EXPECT_EQ (valueOf (processor, "freq"), 1000.0f);

    const auto document = documentOf (save (processor));
    // The next save keeps the root spelled as it was read, and does not switch to upper case.
    EXPECT_TRUE (document.startsWith (declaration + "<parameters>")) << document;
    EXPECT_TRUE (document.endsWith ("</parameters>")) << document;

    // After a lower-case document, the usual upper-case spelling is still accepted.
    restore (processor, blobOf (documentWith ("<PARAM id=\"freq\" value=\"2000\"/>")));
    EXPECT_EQ (valueOf (processor, "freq"), 2000.0f);
}

TEST_F (StateTest, DocumentNamingOnlyFreqLeavesTheOthersWhereTheyAre)
{
    save (processor);              // tone and mix are now written into the tree
    set (processor, "peak", 12.0f); // a change not yet written at the restore
    host.changes.clear();
    processor.ownListenerCalls.clear();

    restore (processor, blobOf (documentWith ("<PARAM id=\"freq\" value=\"1000\"/>")));

    // The values in layout order: noise, tone, mix, freq, width, peak, input, output. Only freq
    // moves from 800 to 1000. Peak keeps its unwritten 12, and tone and mix keep 2 and 20.
    const std::vector<float> expected { -6, 2, 20, 1000, 1, 12, 0, 0 };
    EXPECT_EQ (allValues (processor), expected);
    // Only freq changed, so the host hears exactly one change and the processor's listener runs
    // once.
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (processor.ownListenerCalls.size(), 1u);

    // The others follow "freq" in ascending order, each with the value it kept, so that the saved
    // session restores them too.
    const auto blob = save (processor);
    EXPECT_EQ (documentOf (blob), documentWith ("<PARAM id=\"freq\" value=\"1000\"/>"
                                                "<PARAM id=\"input\" value=\"0.0\"/>"
                                                "<PARAM id=\"mix\" value=\"20.0\"/>"
                                                "<PARAM id=\"noise\" value=\"-6.0\"/>"
                                                "<PARAM id=\"output\" value=\"0.0\"/>"
                                                "<PARAM id=\"peak\" value=\"12.0\"/>"
                                                "<PARAM id=\"tone\" value=\"2.0\"/>"
                                                "<PARAM id=\"width\" value=\"1.0\"/>"));
    RecordingProcessor reopened;
    // A fresh processor restored from this blob reaches the very same values.
    restore (reopened, blob);
    EXPECT_EQ (allValues (reopened), expected);
}

TEST_F (StateTest, RestoredValuesAreClampedSnappedAndAlwaysFinite)
{
    struct Case
    {
        const char* id;
        const char* text;
        float start, expected;
    };

    // A value that reads as not-a-number counts as a text without a number: what 0 gives.
    const Case cases[] = {
        { "freq", "44100", 5000.0f, 20000.0f }, { "tone", "1.4", 2.0f, 1.0f },    { "noise", "-100", -6.0f, -36.0f },
        { "freq", "abc", 5000.0f, 20.0f },      { "freq", "nan", 5000.0f, 20.0f }, { "freq", "-nan", 5000.0f, 20.0f },
        { "input", "NaN", 12.0f, 0.0f },        { "width", "nan", 2.0f, 0.1f },    { "width", " -NAN(0x1)", 2.0f, 0.1f },
        { "freq", "inf", 5000.0f, 20000.0f },   { "width", "-inf", 2.0f, 0.1f },   { "freq", "1e39", 5000.0f, 20000.0f },
        // Exponents too long for the framework's number reader, read as what they mean.
        { "freq", "1e0738463463374607431768211456", 5000.0f, 20000.0f },
        { "width", "-2.5E+99999999999", 2.0f, 0.1f },
        { "peak", " 7e-00000000000000000000123456789012", 12.0f, 0.0f },
        { "mix", "0.000e99999999999", 20.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " = \"" + c.text + "\"");
        // Each case starts from a value different from its expected one, so the single host change
        // checked below is really caused by the restore.
        set (processor, c.id, c.start);
        host.changes.clear();

        restore (processor, blobOf (documentWith ("<PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.text + "\"/>")));

        EXPECT_FLOAT_EQ (valueOf (processor, c.id), c.expected);
        // The engine's copy must match the parameter after clamping, not the raw text.
        EXPECT_FLOAT_EQ (engineField (processor.engine, c.id), c.expected);
        for (const auto& id : layoutOrder)
            EXPECT_TRUE (std::isfinite (valueOf (processor, id)) && std::isfinite (engineField (processor.engine, id)));

        // The host is told the new value.
        const auto index = layoutOrder.indexOf (c.id);
        ASSERT_EQ (host.changes.size(), 1u);
        EXPECT_EQ (host.changes[0].first, index);
        // The host is given the normalised value, the one the parameter itself reports.
        EXPECT_EQ (host.changes[0].second, processor.getParameters()[index]->getValue());
    }
}

TEST_F (StateTest, PredefinedEntitiesAndCharacterReferencesAreRead)
{
    const juce::String gain = "<PARAM id=\"gain\" note=\"&lt;&amp;&quot;&apos;&gt; &#233;&#x20AC;\"/>";
    // The value of freq starts with a character reference that must resolve to the digit, so the
    // whole value reads as 1000.
    restore (processor, blobOf (documentWith (gain + "<PARAM id=\"freq\" value=\"&#49;000\"/>")));

    EXPECT_EQ (valueOf (processor, "freq"), 1000.0f);
    // gain is not in the layout, yet its child keeps its attributes as stored properties, with
    // every entity and reference resolved.
    const auto note = processor.parameters.getStoredProperty ("gain", "note").toString();
    EXPECT_EQ (note, juce::String::fromUTF8 ("<&\"'> \xc3\xa9\xe2\x82\xac"));
}

TEST_F (StateTest, UnknownChildrenSurviveTheNextSaveUnchanged)
{
    const juce::String gain = "<PARAM id=\"gain\" value=\"nan\" unit=\"dB\"/>";
    restore (processor, blobOf (documentWith (gain + "<PARAM id=\"freq\" value=\"1000\"/>")));

    EXPECT_EQ (valueOf (processor, "freq"), 1000.0f);
    // The unknown child must come first and unchanged, with its "nan" and its extra unit attribute
    // intact.
    EXPECT_TRUE (documentOf (save (processor)).startsWith (declaration + "<PARAMETERS>" + gain));
}

TEST_F (StateTest, EachChangedParameterRunsTheListenerOnceInDocumentOrderOnTheRestoringThread)
{
    const std::pair<const char*, std::vector<juce::String>> cases[] = {
        { "<PARAM id=\"tone\" value=\"1\"/><PARAM id=\"freq\" value=\"800\"/><PARAM id=\"mix\" value=\"75\"/>",
          { "tone", "mix" } },
        { "<PARAM id=\"mix\" value=\"75\"/><PARAM id=\"freq\" value=\"800\"/><PARAM id=\"tone\" value=\"1\"/>",
          { "mix", "tone" } },
    };

    for (const auto& [children, expectedOrder] : cases)
    {
        SCOPED_TRACE (children);
        // The previous round left tone at 1 and mix at 75, so both are put back before this round.
        set (processor, "tone", 2.0f);
        set (processor, "mix", 20.0f);
        processor.ownListenerCalls.clear();
        host.changes.clear();

        std::thread::id restoringThread;
        // The text is copied into the lambda, so the thread does not depend on the loop's own
        // variables.
        std::thread restorer ([&, text = juce::String (children)] {
            restoringThread = std::this_thread::get_id();
            restore (processor, blobOf (documentWith (text)));
        });
        // Joining makes restoringThread and the records written by the thread safe to read here.
        restorer.join();

        ASSERT_EQ (processor.ownListenerCalls.size(), expectedOrder.size());
        for (size_t i = 0; i < expectedOrder.size(); ++i)
        {
            EXPECT_EQ (processor.ownListenerCalls[i].first, expectedOrder[i]);
            EXPECT_EQ (processor.ownListenerCalls[i].second, restoringThread);
            EXPECT_EQ (host.changes[i].first, layoutOrder.indexOf (expectedOrder[i]));
        }

        // The engine follows the restored values.
        EXPECT_EQ (processor.engine.tone.load(), 1.0f);
        // The processor's engine fields are atomics and are read with load.
        EXPECT_EQ (processor.engine.mix.load(), 75.0f);
    }
}
