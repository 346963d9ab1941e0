// Renders the editor, with every parameter at its default, into a PNG file the way the framework
// draws a component into an image: skyrail_editor_snapshot <out.png>
#include "SkyrailAudioProcessor.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: skyrail_editor_snapshot <out.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    SkyrailAudioProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)
                              .convertedToFormat (juce::Image::RGB);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (snapshot, stream))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
