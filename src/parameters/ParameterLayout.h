#pragma once

#include "parameters/EqBandDisplay.h"
#include "parameters/LogFrequencyText.h"
#include "parameters/ParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// One row of the parameter table: everything that defines a parameter apart from its place in
// the processor.
struct ParameterDefinition
{
    juce::String id;
    juce::String name;
    juce::NormalisableRange<float> range;
    float defaultValue = 0.0f;
    bool discrete = false;
    bool smoothed = false;
    TextFamily textFamily = TextFamily::plain2;
};

namespace ParameterLayout
{
inline constexpr int numParameters = 80;
inline constexpr int firstEqParameterIndex = 3;
inline constexpr int parametersPerBand = 5;
inline constexpr int firstCompressorParameterIndex = 45;
inline constexpr int parametersPerCompressor = 7;

// All parameters in creation order; the position in the result is the parameter index. Band
// defaults come from the band records.
std::vector<ParameterDefinition> makeDefinitions (const std::vector<EqBandDisplay>& bands);

// "Mid Band 1" .. "Mid Band 4" for bands 0-3 and "Side Band 1" .. "Side Band 4" for bands 4-7.
juce::String bandDisplayName (const std::vector<EqBandDisplay>& bands, int band);

// The framework's parameter object for a row, with the row's text conversions; frequency rows get
// copies of the two frequency helpers.
std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
createParameter (const ParameterDefinition& definition, const LogFreqValueToTextHelper& freqToText,
                 const LogFreqTextToValueHelper& textToFreq);
} // namespace ParameterLayout
