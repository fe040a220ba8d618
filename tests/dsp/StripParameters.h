#pragma once

#include "dsp/strip/StereoStrip.h"

#include <juce_core/juce_core.h>

#include <map>

// The strip set the way the plug-in's parameters set it, without the plug-in: each parameter by its
// identifier and raw value, snapped as the parameter snaps it, starting from its default, and
// handed to the setter the processor's routing hands it to. The reference renders describe their
// cases this way, so they read as a host's settings and run on the strip alone; a test in
// tests/plugin/ renders every case through the processor as well and requires the same samples.
class StripParameters
{
public:
    // Every parameter at its default, applied to the strip.
    explicit StripParameters (StereoStrip&);

    // As a host sets a parameter: the strip hears of it only when its value changes.
    void set (const juce::String& id, float value);
    float get (const juce::String& id) const;

    // The parameters it knows and the range each is snapped to; a processor-level test holds
    // them to the plug-in's own.
    juce::StringArray ids() const;
    const juce::NormalisableRange<float>& rangeOf (const juce::String& id) const;

    // As the processor prepares the strip: everything applied again, the factor chosen.
    void prepare (double sampleRate, int maximumBlockSize);

private:
    struct Parameter
    {
        juce::NormalisableRange<float> range;
        float value = 0.0f;
    };

    void add (const juce::String& id, juce::NormalisableRange<float> range, float defaultValue);
    void addChannel (int channel);
    void apply (const juce::String& id);
    void applyBand (const juce::String& id, int channel, float value);
    void applyCompressor (const juce::String& id, int channel, float value);
    bool isOn (const juce::String& id) const { return get (id) >= 0.5f; }

    StereoStrip& strip;
    std::map<juce::String, Parameter> parameters;
};
