/*
 * Builds the plugin's parameter table and turns its rows into framework parameters.
 * makeDefinitions appends every row in one fixed order, and a row's position is its parameter
 * index, so the header's index constants (first EQ row at 3, five rows per band, first compressor
 * row at 45, seven rows per compressor) stay true only while that order does. The band and
 * compressor helpers append their fields in BandField and CompressorField order, so any index can
 * be computed as first row + group * group size + field. createParameter then wraps one row,
 * picking its text conversions from the row's family.
 */
#include "parameters/ParameterLayout.h"

#include "dsp/core/FrequencyAxis.h"
#include "dsp/dynamics/DetectorHighPass.h"
#include "parameters/ParameterIds.h"

#include <cmath>

namespace ParameterLayout
{
namespace
{
    using Range = juce::NormalisableRange<float>;

    // An interval of 1 over 0..1 lets a switch hold only 0 or 1.
    const Range switchRange{ 0.0f, 1.0f, 1.0f, 1.0f };
    // Linear ±24 dB with no step, shared by the in, out and makeup gains.
    const Range gainRange{ -24.0f, 24.0f, 0.0f, 1.0f };

    // Switches are discrete and never smoothed.
    ParameterDefinition switchDefinition (const char* id, const char* name, float defaultValue, TextFamily family)
    {
        return { id, name, switchRange, defaultValue, true, false, family };
    }

    // Gains start at 0 dB and are smoothed.
    ParameterDefinition gainDefinition (const char* id, const char* name)
    {
        return { id, name, gainRange, 0.0f, false, true, TextFamily::decibels1 };
    }

    // A range in hertz whose knob and host positions are logarithmic: equal travel, equal ratio.
    Range logarithmicHertz (float lowest, float highest)
    {
        // Position p maps to lowest * (highest / lowest)^p, and back through the matching
        // logarithm. For example, with 20 and 20000, p = 0.5 gives about 632 Hz. lowest must be
        // above zero for the ratio and logarithm to be finite. The range has no snapping interval.
        return { lowest, highest,
                 [] (float start, float end, float position)
                 { return (float)((double)start * std::pow ((double)end / start, (double)position)); },
                 [] (float start, float end, float hertz)
                 { return (float)(std::log ((double)hertz / start) / std::log ((double)end / start)); } };
    }

    void addBandDefinitions (std::vector<ParameterDefinition>& definitions, const std::vector<EqBandDisplay>& bands)
    {
        using namespace ParameterIds;

        // Adds five rows per band; with eight band records this is 40 rows, at indices 3 to 42.
        for (int b = 0; b < (int)bands.size(); ++b)
        {
            const auto& band = bands[(size_t)b];
            const auto name = bandDisplayName (bands, b);
            // Freq is stored as a 0..1 position on the frequency axis rather than in hertz, so its
            // default is the record's frequency converted to that position.
            const auto position = (float)FrequencyAxis::frequencyToPosition ((double)band.frequency);

            // The type range 0..4 in steps of 1 matches the five filter type names, and the
            // default is the record's type index.
            definitions.push_back ({ ParameterIds::band (band.name, bandType), name + " Type",
                                     Range (0.0f, 4.0f, 1.0f, 1.0f), (float)EqBands::indexOf (band.type), true, false,
                                     TextFamily::filterType });
            definitions.push_back ({ ParameterIds::band (band.name, bandFreq), name + " Freq",
                                     Range (0.0f, 1.0f, 0.0f, 1.0f), position, false, true, TextFamily::frequency });
            definitions.push_back ({ ParameterIds::band (band.name, bandQ), name + " Q",
                                     Range (0.2f, 12.0f, 0.0f, 1.0f), band.q, false, true, TextFamily::plain2 });
            // Band gain starts at 0 dB whatever the record holds, so a new band is flat.
            definitions.push_back ({ ParameterIds::band (band.name, bandGain), name + " Gain",
                                     Range (-12.0f, 12.0f, 0.0f, 1.0f), 0.0f, false, true, TextFamily::decibels2 });
            definitions.push_back ({ ParameterIds::band (band.name, bandBypass), name + " Bypass", switchRange, 0.0f,
                                     true, false, TextFamily::bypassSwitch });
        }
    }

    void addCompressorDefinitions (std::vector<ParameterDefinition>& definitions, int channel)
    {
        using namespace ParameterIds;
        // Display names read like "Side Compressor Ratio", while the ids come from
        // ParameterIds::compressor.
        const juce::String prefix = juce::String (channelWords[channel]) + " Compressor ";

        // Threshold is stored as a positive count of decibels below full scale, and its text
        // family shows it negated. A skew below 1 gives more knob travel to low values, here
        // thresholds near 0 dB.
        definitions.push_back ({ compressor (channel, compressorThreshold), prefix + "Threshold",
                                 Range (0.0f, 60.0f, 0.1f, 0.8f), 0.0f, false, false, TextFamily::threshold });
        // Skew 0.5 spreads out the low end of the ratio and time ranges. A ratio of 1 is the
        // default.
        definitions.push_back ({ compressor (channel, compressorRatio), prefix + "Ratio",
                                 Range (1.0f, 20.0f, 0.1f, 0.5f), 1.0f, false, false, TextFamily::ratio });
        definitions.push_back ({ compressor (channel, compressorAttack), prefix + "Attack",
                                 Range (1.0f, 500.0f, 1.0f, 0.5f), 10.0f, false, false, TextFamily::milliseconds });
        definitions.push_back ({ compressor (channel, compressorRelease), prefix + "Release",
                                 Range (20.0f, 5000.0f, 1.0f, 0.5f), 100.0f, false, false, TextFamily::milliseconds });
        definitions.push_back ({ compressor (channel, compressorKnee), prefix + "Knee Width",
                                 Range (0.0f, 20.0f, 0.0f, 1.0f), 0.0f, false, false, TextFamily::decibels1 });
        definitions.push_back ({ compressor (channel, compressorMakeup), prefix + "Makeup", gainRange, 0.0f, false,
                                 true, TextFamily::decibels1 });
        // Mix is in percent, starts at 100 and is smoothed.
        definitions.push_back ({ compressor (channel, compressorMix), prefix + "Mix", Range (0.0f, 100.0f, 1.0f, 1.0f),
                                 100.0f, false, true, TextFamily::percent });
    }
} // namespace

// Bands whose record name starts with "Mid" are numbered from index + 1, and the rest from index -
// 3. For example, index 5 gives "Side Band 2". This holds only when the four Mid records come
// first and four Side records follow.
juce::String bandDisplayName (const std::vector<EqBandDisplay>& bands, int band)
{
    const bool isMid = bands[(size_t)band].name.startsWith ("Mid");
    return juce::String (isMid ? "Mid" : "Side") + " Band " + juce::String (isMid ? band + 1 : band - 3);
}

std::vector<ParameterDefinition> makeDefinitions (const std::vector<EqBandDisplay>& bands)
{
    using namespace ParameterIds;
    std::vector<ParameterDefinition> definitions;
    // The final count is known, so the vector is reserved once.
    definitions.reserve (numParameters);

    // Indices 0 to 2; the band block follows at firstEqParameterIndex.
    definitions.push_back (switchDefinition (bypassGlobal, "Bypass", 0.0f, TextFamily::bypassSwitch));
    definitions.push_back (gainDefinition (midInGain, "Mid In Gain"));
    definitions.push_back (gainDefinition (sideInGain, "Side In Gain"));

    addBandDefinitions (definitions, bands);

    // Indices 43 and 44, just after the 40 band rows.
    definitions.push_back (switchDefinition (bypassMidEQ, "Mid EQ Bypass", 0.0f, TextFamily::bypassSwitch));
    definitions.push_back (switchDefinition (bypassSideEQ, "Side EQ Bypass", 0.0f, TextFamily::bypassSwitch));

    // The Mid compressor takes indices 45 to 51 and the Side compressor 52 to 58.
    addCompressorDefinitions (definitions, 0);
    addCompressorDefinitions (definitions, 1);

    definitions.push_back (
        switchDefinition (bypassMidCompressor, "Mid Compressor Bypass", 0.0f, TextFamily::bypassSwitch));
    definitions.push_back (
        switchDefinition (bypassSideCompressor, "Side Compressor Bypass", 0.0f, TextFamily::bypassSwitch));

    const Range driveRange{ 0.0f, 10.0f, 0.1f, 1.0f };
    definitions.push_back ({ midDrive, "Mid Drive", driveRange, 0.0f, false, false, TextFamily::plain1 });
    definitions.push_back ({ sideDrive, "Side Drive", driveRange, 0.0f, false, false, TextFamily::plain1 });

    const Range panRange{ -100.0f, 100.0f, 1.0f, 1.0f };
    definitions.push_back ({ midPan, "Mid Pan", panRange, 0.0f, false, true, TextFamily::panCentre });
    definitions.push_back ({ sidePan, "Side Pan", panRange, 0.0f, false, true, TextFamily::panCentre });
    // The left and right pans each cover half the span, with half-unit steps, and start fully left
    // and fully right. Their text families show them on a -100..100 scale.
    definitions.push_back (
        { leftPan, "Left Pan", Range (-100.0f, 0.0f, 0.5f, 1.0f), -100.0f, false, true, TextFamily::panLeft });
    definitions.push_back (
        { rightPan, "Right Pan", Range (0.0f, 100.0f, 0.5f, 1.0f), 100.0f, false, true, TextFamily::panRight });

    definitions.push_back (gainDefinition (midOutGain, "Mid Out Gain"));
    definitions.push_back (gainDefinition (sideOutGain, "Side Out Gain"));

    definitions.push_back (switchDefinition (bypassMid, "Bypass Mid", 0.0f, TextFamily::bypassSwitch));
    definitions.push_back (switchDefinition (bypassSide, "Bypass Side", 0.0f, TextFamily::bypassSwitch));
    definitions.push_back (switchDefinition (soloMid, "Solo Mid", 0.0f, TextFamily::onOffSwitch));
    definitions.push_back (switchDefinition (soloSide, "Solo Side", 0.0f, TextFamily::onOffSwitch));

    // Five discrete choices, 0..4, one per oversampling name.
    definitions.push_back ({ oversampling, "Oversampling", Range (0.0f, 4.0f, 1.0f, 1.0f), 0.0f, true, false,
                             TextFamily::oversamplingFactor });
    definitions.push_back (
        switchDefinition (offlineQuality, "Offline Oversampling Quality", 0.0f, TextFamily::offlineQuality));
    // Ghost curves and analysers start on.
    definitions.push_back (switchDefinition (ghostCurves, "Ghost Curves", 1.0f, TextFamily::onOffSwitch));
    definitions.push_back (switchDefinition (spectrumAnalysers, "Spectrum Analysers", 1.0f, TextFamily::onOffSwitch));
    // Mode is a two-state switch: 0 shows "M-S" and 1 shows "L-R".
    definitions.push_back (switchDefinition (mode, "Mode", 0.0f, TextFamily::mode));

    // Each high pass starts at the bottom of its range (offHz), which its text family shows as
    // "Off".
    const auto highPassRange = logarithmicHertz (DetectorHighPass::offHz, DetectorHighPass::maximumHz);
    for (int channel = 0; channel < 2; ++channel)
        definitions.push_back ({ compressorHighPasses[channel],
                                 juce::String (channelWords[channel]) + " Compressor High Pass", highPassRange,
                                 DetectorHighPass::offHz, false, false, TextFamily::detectorHighPass });

    // This is a debug-only check that the table still totals numParameters; with eight bands, 3 +
    // 40 + 2 + 14 + 19 + 2 = 80.
    jassert ((int)definitions.size() == numParameters);
    return definitions;
}

std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
createParameter (const ParameterDefinition& definition, const LogFreqValueToTextHelper& freqToText,
                 const LogFreqTextToValueHelper& textToFreq)
{
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    std::function<juce::String (float, int)> toText;
    std::function<float (const juce::String&)> fromText;

    // Frequency rows use copies of the caller's helpers, captured by value. The int argument, the
    // framework's maximum text length, is ignored.
    if (definition.textFamily == TextFamily::frequency)
    {
        toText = [freqToText] (float value, int) { return freqToText (value); };
        fromText = textToFreq;
    }
    else
    {
        // Every other row captures only its family and converts through ParameterText.
        toText = [family = definition.textFamily] (float value, int)
        { return ParameterText::valueToText (family, value); };
        fromText = [family = definition.textFamily] (const juce::String& text)
        { return ParameterText::textToValue (family, text); };
    }

    // Every parameter gets version 1 of its id and is automatable. Discrete follows the row, while
    // boolean is false for every row, switches included. The row's smoothed flag is not passed to
    // this object.
    return std::make_unique<juce::AudioProcessorValueTreeState::Parameter> (
        juce::ParameterID{ definition.id, 1 }, definition.name, definition.range, definition.defaultValue,
        Attributes()
            .withLabel ({})
            .withStringFromValueFunction (std::move (toText))
            .withValueFromStringFunction (std::move (fromText))
            .withMeta (false)
            .withAutomatable (true)
            .withDiscrete (definition.discrete)
            .withCategory (juce::AudioProcessorParameter::genericParameter)
            .withBoolean (false));
}
} // namespace ParameterLayout
