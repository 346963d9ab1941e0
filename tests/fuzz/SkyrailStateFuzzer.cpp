// Hands arbitrary bytes to the state restore, as a damaged or hostile session would, and stops the
// run when a refused blob changes anything, a parameter or the processed audio ends up non-finite,
// a parameter leaves its range, the state saved afterwards is out of proportion to the blob, or it
// does not restore the same values in another processor which then saves the same bytes. The run's
// time and memory limits catch a restore that hangs or allocates more than the blob can need.
#include "SavedStateGuard.h"
#include "SkyrailAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{
/** Built once for the whole run, on the first input; the framework lives as long as it. */
struct Fixture
{
    Fixture()
    {
        processor.getStateInformation (defaults);

        // A fixed signal with some level: the gains and filters have something to amplify.
        for (int channel = 0; channel < input.getNumChannels(); ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                input.setSample (channel, i, 0.5f * std::sin (0.3f * (float) (i + 7 * channel)));
    }

    juce::ScopedJuceInitialiser_GUI framework;
    SkyrailAudioProcessor processor, reopened;
    juce::MemoryBlock defaults;
    juce::AudioBuffer<float> input { 2, 64 };
    juce::AudioBuffer<float> block { 2, 64 };
    juce::MidiBuffer midi;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void require (bool condition)
{
    if (! condition)
        std::abort();
}

void requireParametersFiniteAndInRange (SkyrailAudioProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        require (ranged != nullptr);

        const auto normalised = ranged->getValue();
        require (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f);

        const auto& range = ranged->getNormalisableRange();
        const auto value = processor.parameters.getRawParameterValue (ranged->paramID)->load();
        require (std::isfinite (value) && value >= range.start && value <= range.end);
    }
}

std::vector<float> valuesOf (SkyrailAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

juce::MemoryBlock save (juce::AudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void requireSameStateAfterReopening (Fixture& f)
{
    const auto saved = save (f.processor);
    f.reopened.setStateInformation (f.defaults.getData(), (int) f.defaults.getSize());
    f.reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    require (valuesOf (f.reopened) == valuesOf (f.processor));
    require (save (f.reopened) == saved);
}

void requireFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            require (std::isfinite (buffer.getSample (channel, i)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& f = fixture();

    // Every input starts from the defaults, so that a finding replays from its input alone.
    const auto sizeInBytes = (int) std::min (size, (std::size_t) std::numeric_limits<int>::max());
    f.processor.setStateInformation (f.defaults.getData(), (int) f.defaults.getSize());
    f.processor.setStateInformation (data, sizeInBytes);

    if (SavedStateGuard::read (data, sizeInBytes).refusal != SavedStateGuard::Refusal::none)
        require (save (f.processor) == f.defaults);

    // The writer spells a character in at most six bytes (a quotation mark as &quot;) that the
    // document may give in one; the eight parameters may be added.
    require (save (f.processor).getSize() <= 6 * size + f.defaults.getSize());

    requireParametersFiniteAndInRange (f.processor);
    requireSameStateAfterReopening (f);

    f.processor.prepareToPlay (48000.0, f.block.getNumSamples());
    f.block.makeCopyOf (f.input, true);
    f.processor.processBlock (f.block, f.midi);
    requireFinite (f.block);
    return 0;
}
