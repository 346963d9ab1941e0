#pragma once

#include <juce_core/juce_core.h>

/** The calls that the AAX layer makes to its host. A host implements it and hands it to every
    plug-in instance it creates. */
class AaxHost
{
public:
    virtual ~AaxHost() = default;

    /** The instance reports its processing delay in samples. */
    virtual void latencyReported (int samples) = 0;

    /** The instance sends the host the normalised value (0..1) of one of its parameters. */
    virtual void parameterValueSent (const juce::String& identifier, double normalisedValue) = 0;
};
