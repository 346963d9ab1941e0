#include "SkyrailAudioProcessor.h"

#include "ParameterValueTexts.h"
#include "SkyrailAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The order in which the processor walks the parameters: registration, removal, engine copy.
const juce::String* const parameterOrder[] = { &noiseId, &toneId, &mixId, &freqId,
                                               &widthId, &peakId, &inputId, &outputId };

void applyGain (juce::AudioBuffer<float>& buffer, int numChannels, const std::atomic<float>& gainDb) noexcept
{
    // The gain is read and converted for every sample, so automation lands at the next sample.
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            samples[i] = juce::Decibels::decibelsToGain (gainDb.load (relaxed)) * samples[i];
    }
}
bool namesAParameter (const juce::String& id)
{
    return std::any_of (std::begin (parameterOrder), std::end (parameterOrder),
                        [&] (const auto* parameterId) { return *parameterId == id; });
}

// The framework's number reader overflows on an exponent of more than nine digits. Such a number
// lies far outside every range, so it is given as what it means: an infinite magnitude, or zero
// when the exponent is negative or the digits before it are all zero.
std::optional<juce::String> withoutOverlongExponent (const juce::String& value)
{
    const auto text = value.trimStart().toStdString();
    const auto isDigit = [&] (size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    const auto isOneOf = [&] (size_t i, const char* chars) { return i < text.size() && std::strchr (chars, text[i]) != nullptr; };

    size_t i = isOneOf (0, "+-") ? 1 : 0;
    bool anyDigit = false, anyNonZero = false, point = false;

    for (; isDigit (i) || (isOneOf (i, ".") && ! point); ++i)
    {
        point = point || text[i] == '.';
        anyDigit = anyDigit || isDigit (i);
        anyNonZero = anyNonZero || (isDigit (i) && text[i] != '0');
    }

    if (! anyDigit || ! isOneOf (i++, "eE"))
        return std::nullopt;

    const bool negativeExponent = isOneOf (i, "-");
    i += isOneOf (i, "+-") ? 1 : 0;

    while (i < text.size() && text[i] == '0')
        ++i;

    size_t numDigits = 0;
    while (isDigit (i + numDigits))
        ++numDigits;

    if (numDigits < 10)
        return std::nullopt;

    if (negativeExponent || ! anyNonZero)
        return juce::String ("0");

    return juce::String (text[0] == '-' ? "-inf" : "inf");
}

// Saved values of the parameters that the framework's number reader cannot take as they stand.
// One that reads as not-a-number would make its parameter non-finite; it is read as a text that
// holds no number, which gives 0.
void mendUnreadableValues (juce::ValueTree& state)
{
    for (auto child : state)
    {
        const auto& value = child.getProperty ("value");

        if (! namesAParameter (child.getProperty ("id").toString()) || ! value.isString())
            continue;

        if (const auto mended = withoutOverlongExponent (value.toString()))
            child.setProperty ("value", *mended, nullptr);
        else if (std::isnan ((double) value))
            child.setProperty ("value", "0", nullptr);
    }
}

// An element that repeats an attribute makes no well-formed document. The framework would read
// the first occurrence but save the last, so the saved state would not restore what it was
// saved from.
bool repeatsAnAttribute (const juce::ValueTree& tree)
{
    std::set<juce::String> names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        if (! names.insert (tree.getPropertyName (i).toString()).second)
            return true;

    return std::any_of (tree.begin(), tree.end(), [] (const auto& child) { return repeatsAnAttribute (child); });
}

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

// Texts that the framework's XML reader mishandles, none of which the system ever writes: bytes
// that are not UTF-8 (it reads past the end of the text), a processing instruction after the
// declaration (it never returns when text follows one inside an element), a document type
// declaration (its entities expand without bound), malformed references, attributes marked as
// binary data (their stated size is allocated as it stands) and more elements than a state could
// need (the reader's recursion could exhaust the stack). The text is the part of the blob that
// the framework would read; a blob that holds such a text is ignored.
bool isSafeToRead (const void* data, int sizeInBytes)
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

// The framework resets a parameter that a document leaves out to its default. It keeps its
// current value instead, in a child appended for it, so that later saves carry it as well.
void addMissingParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
{
    juce::StringArray ids;
    for (const auto* id : parameterOrder)
        ids.add (*id);
    ids.sort (false);

    for (const auto& id : ids)
    {
        const auto named = std::any_of (state.begin(), state.end(),
                                        [&] (const auto& child) { return child.getProperty ("id").toString() == id; });

        if (! named)
            state.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                           { "value", (double) parameters.getRawParameterValue (id)->load() } }),
                               nullptr);
    }
}
} // namespace

SkyrailAudioProcessor::SkyrailAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (const auto* id : parameterOrder)
        parameters.addParameterListener (*id, this);
}

SkyrailAudioProcessor::~SkyrailAudioProcessor()
{
    for (const auto* id : parameterOrder)
        parameters.removeParameterListener (*id, this);
}

void SkyrailAudioProcessor::prepareToPlay (double sampleRate, int /*maximumExpectedSamplesPerBlock*/)
{
    engine.prepare (sampleRate);
    updateEngineParameters();
}

void SkyrailAudioProcessor::releaseResources() {}

void SkyrailAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& /*midiMessages*/)
{
    juce::ScopedNoDenormals noDenormals;
    const int numInputChannels = getTotalNumInputChannels();
    const int numOutputChannels = getTotalNumOutputChannels();

    for (int channel = numInputChannels; channel < numOutputChannels; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    applyGain (buffer, numOutputChannels, engine.inputGainDb);
    engine.process (buffer);
    applyGain (buffer, numOutputChannels, engine.outputGainDb);
}

void SkyrailAudioProcessor::updateEngineParameters()
{
    std::atomic<float>* const fields[] = { &engine.noiseDb, &engine.tone,   &engine.mix,         &engine.freq,
                                           &engine.width,   &engine.peakDb, &engine.inputGainDb, &engine.outputGainDb };

    for (size_t i = 0; i < std::size (fields); ++i)
        fields[i]->store (parameters.getRawParameterValue (*parameterOrder[i])->load (relaxed), relaxed);
}

void SkyrailAudioProcessor::parameterChanged (const juce::String& /*parameterID*/, float /*newValue*/)
{
    updateEngineParameters();
}

juce::AudioProcessorEditor* SkyrailAudioProcessor::createEditor()
{
    return new SkyrailAudioProcessorEditor (*this, parameters);
}

bool SkyrailAudioProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorValueTreeState::ParameterLayout SkyrailAudioProcessor::createParameterLayout()
{
    struct Row
    {
        const juce::String& id;
        const juce::String& name;
        float start, end, interval, skew, defaultValue;
        bool isTone;
    };

    const Row rows[] = {
        { noiseId, noiseName, -36.0f, 0.0f, 0.01f, 1.0f, -6.0f, false },
        { toneId, toneName, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f, true },
        { mixId, mixName, 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, false },
        { freqId, freqName, 20.0f, 20000.0f, 1.0f, 0.5f, 800.0f, false },
        { widthId, widthName, 0.1f, 4.0f, 0.01f, 1.0f, 1.0f, false },
        { peakId, peakName, 0.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
        { inputId, inputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
        { outputId, outputName, -24.0f, 24.0f, 0.01f, 1.0f, 0.0f, false },
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> created;

    for (const auto& row : rows)
    {
        const auto attributes = juce::AudioParameterFloatAttributes()
                                    .withLabel ({})
                                    .withCategory (juce::AudioProcessorParameter::genericParameter)
                                    .withStringFromValueFunction (row.isTone ? formatTone : formatParameterValue)
                                    .withValueFromStringFunction (row.isTone ? parseTone : parseParameterValue);

        created.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { row.id, 1 },
            row.name,
            juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew),
            row.defaultValue,
            attributes));
    }

    return { created.begin(), created.end() };
}

void SkyrailAudioProcessor::setParameterValueProperty (const juce::String& parameterId, const juce::var& newValue)
{
    const juce::ScopedLock lock (stateLock);
    parameters.getParameterAsValue (parameterId).setValue (newValue);
}

void SkyrailAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return parameters.copyState();
    }();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void SkyrailAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! isSafeToRead (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);
    const juce::ScopedLock lock (stateLock);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (repeatsAnAttribute (state))
        return;

    mendUnreadableValues (state);
    addMissingParameters (state, parameters);
    parameters.replaceState (state);
}

const juce::String SkyrailAudioProcessor::getName() const
{
    return "Skyrail";
}

double SkyrailAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool SkyrailAudioProcessor::acceptsMidi() const { return false; }
bool SkyrailAudioProcessor::producesMidi() const { return false; }
bool SkyrailAudioProcessor::isMidiEffect() const { return false; }

int SkyrailAudioProcessor::getNumPrograms() { return 1; }
int SkyrailAudioProcessor::getCurrentProgram() { return 0; }
void SkyrailAudioProcessor::setCurrentProgram (int) {}
const juce::String SkyrailAudioProcessor::getProgramName (int) { return {}; }
void SkyrailAudioProcessor::changeProgramName (int, const juce::String&) {}

bool SkyrailAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new SkyrailAudioProcessor();
}
