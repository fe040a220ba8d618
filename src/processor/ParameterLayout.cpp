/*
 * Builds the ordered list of parameter specifications and turns each one into a JUCE
 * value-tree-state parameter. makeSpecs appends specs in a fixed order: global bypass and input
 * gains, five per EQ band, the EQ bypasses, seven per compressor channel, then drive, pan, output
 * gains, switches and modes. The position of a spec is the index that other code reaches through
 * firstEqParameterIndex, parametersPerBand and parametersPerCompressor, so reordering or inserting
 * specs shifts those indices. createParameter then attaches text conversion chosen by each spec's
 * TextFamily, and frequencies go through the log-frequency helpers.
 */
#include "processor/ParameterLayout.h"

#include "dsp/FrequencyAxis.h"
#include "processor/ParameterIds.h"

namespace ParameterLayout
{
namespace
{
    using Range = juce::NormalisableRange<float>;

    // Interval 1 on a 0 to 1 range leaves only the values 0 and 1; skew 1 keeps it linear.
    const Range switchRange{ 0.0f, 1.0f, 1.0f, 1.0f };
    // Continuous ±24 dB, shared by the input and output gains and by compressor makeup.
    const Range gainRange{ -24.0f, 24.0f, 0.0f, 1.0f };

    // Every switch is discrete with the second flag clear; only the default and the text family
    // differ between callers.
    ParameterSpec switchSpec (const char* id, const char* name, float defaultValue, TextFamily family)
    {
        return { id, name, switchRange, defaultValue, true, false, family };
    }

    ParameterSpec gainSpec (const char* id, const char* name)
    {
        // Gains are continuous, have the second flag set and default to 0 dB, which is unity.
        return { id, name, gainRange, 0.0f, false, true, TextFamily::decibels1 };
    }

    // Each band adds five specs in the order type, frequency, Q, gain, bypass. That order must
    // match the field offsets that bandIndex adds, and it puts bypass at offset 4, which the
    // signal chain reads directly.
    void addBandSpecs (std::vector<ParameterSpec>& specs, const std::vector<EqBandDisplay>& bands)
    {
        using namespace ParameterIds;

        for (int b = 0; b < (int)bands.size(); ++b)
        {
            const auto& band = bands[(size_t)b];
            const auto name = bandDisplayName (bands, b);
            // Frequency is stored as a 0 to 1 position on FrequencyAxis rather than in Hz, so the
            // band's default frequency is converted here; the EQ code converts it back with
            // positionToFrequency.
            const auto position = (float)FrequencyAxis::frequencyToPosition ((double)band.frequency);

            // Range 0 to 4 with step 1 gives five filter types, and the default is taken from the
            // band's own type.
            specs.push_back ({ ParameterIds::band (band.name, bandType), name + " Type", Range (0.0f, 4.0f, 1.0f, 1.0f),
                               (float)band.type, true, false, TextFamily::filterType });
            specs.push_back ({ ParameterIds::band (band.name, bandFreq), name + " Freq", Range (0.0f, 1.0f, 0.0f, 1.0f),
                               position, false, true, TextFamily::frequency });
            specs.push_back ({ ParameterIds::band (band.name, bandQ), name + " Q", Range (0.2f, 12.0f, 0.0f, 1.0f),
                               band.q, false, true, TextFamily::plain2 });
            // Every band starts flat at 0 dB, whatever its display frequency.
            specs.push_back ({ ParameterIds::band (band.name, bandGain), name + " Gain",
                               Range (-12.0f, 12.0f, 0.0f, 1.0f), 0.0f, false, true, TextFamily::decibels2 });
            specs.push_back ({ ParameterIds::band (band.name, bandBypass), name + " Bypass", switchRange, 0.0f, true,
                               false, TextFamily::bypassSwitch });
        }
    }

    // Channel 0 is mid and 1 is side; it indexes channelWords and adds seven specs in the order
    // the compressor field offsets expect.
    void addCompressorSpecs (std::vector<ParameterSpec>& specs, int channel)
    {
        using namespace ParameterIds;
        const juce::String prefix = juce::String (channelWords[channel]) + " Compressor ";

        // Threshold is stored as a positive 0 to 60 value and compressorSettings negates it into
        // dB. Skew 0.8 gives a little more travel to small values.
        specs.push_back ({ compressor (channel, compressorThreshold), prefix + "Threshold",
                           Range (0.0f, 60.0f, 0.1f, 0.8f), 0.0f, false, false, TextFamily::threshold });
        // Skew 0.5 spreads the low ratios; the default of 1 is 1:1, which means no compression.
        specs.push_back ({ compressor (channel, compressorRatio), prefix + "Ratio", Range (1.0f, 20.0f, 0.1f, 0.5f),
                           1.0f, false, false, TextFamily::ratio });
        specs.push_back ({ compressor (channel, compressorAttack), prefix + "Attack", Range (1.0f, 500.0f, 1.0f, 0.5f),
                           10.0f, false, false, TextFamily::milliseconds });
        specs.push_back ({ compressor (channel, compressorRelease), prefix + "Release",
                           Range (20.0f, 5000.0f, 1.0f, 0.5f), 100.0f, false, false, TextFamily::milliseconds });
        specs.push_back ({ compressor (channel, compressorKnee), prefix + "Knee Width", Range (0.0f, 20.0f, 0.0f, 1.0f),
                           0.0f, false, false, TextFamily::decibels1 });
        specs.push_back ({ compressor (channel, compressorMakeup), prefix + "Makeup", gainRange, 0.0f, false, true,
                           TextFamily::decibels1 });
        // Mix is stored in percent with a default of 100, and the routing code scales it by 0.01.
        specs.push_back ({ compressor (channel, compressorMix), prefix + "Mix", Range (0.0f, 100.0f, 1.0f, 1.0f),
                           100.0f, false, true, TextFamily::percent });
    }
} // namespace

// Mid bands are numbered from their index plus 1, side bands from their index minus 3, so this
// assumes four mid bands come first. For example, index 0 gives "Mid Band 1" and index 5 gives
// "Side Band 2".
juce::String bandDisplayName (const std::vector<EqBandDisplay>& bands, int band)
{
    const bool isMid = bands[(size_t)band].name.startsWith ("Mid");
    return juce::String (isMid ? "Mid" : "Side") + " Band " + juce::String (isMid ? band + 1 : band - 3);
}

std::vector<ParameterSpec> makeSpecs (const std::vector<EqBandDisplay>& bands)
{
    using namespace ParameterIds;
    std::vector<ParameterSpec> specs;
    // Reserving the full count avoids reallocating while the list grows.
    specs.reserve (numParameters);

    specs.push_back (switchSpec (bypassGlobal, "Bypass", 0.0f, TextFamily::bypassSwitch));
    specs.push_back (gainSpec (midInGain, "Mid In Gain"));
    specs.push_back (gainSpec (sideInGain, "Side In Gain"));

    // The global bypass and the two input gains come first, so the first band spec lands at index
    // 3.
    addBandSpecs (specs, bands);

    specs.push_back (switchSpec (bypassMidEQ, "Mid EQ Bypass", 0.0f, TextFamily::bypassSwitch));
    specs.push_back (switchSpec (bypassSideEQ, "Side EQ Bypass", 0.0f, TextFamily::bypassSwitch));

    addCompressorSpecs (specs, 0);
    addCompressorSpecs (specs, 1);

    specs.push_back (switchSpec (bypassMidCompressor, "Mid Compressor Bypass", 0.0f, TextFamily::bypassSwitch));
    specs.push_back (switchSpec (bypassSideCompressor, "Side Compressor Bypass", 0.0f, TextFamily::bypassSwitch));

    // Drive moves in steps of 0.1 and is not smoothed; the signal chain reads its raw value once
    // per block.
    const Range driveRange{ 0.0f, 10.0f, 0.1f, 1.0f };
    specs.push_back ({ midDrive, "Mid Drive", driveRange, 0.0f, false, false, TextFamily::plain1 });
    specs.push_back ({ sideDrive, "Side Drive", driveRange, 0.0f, false, false, TextFamily::plain1 });

    const Range panRange{ -100.0f, 100.0f, 1.0f, 1.0f };
    specs.push_back ({ midPan, "Mid Pan", panRange, 0.0f, false, true, TextFamily::panCentre });
    specs.push_back ({ sidePan, "Side Pan", panRange, 0.0f, false, true, TextFamily::panCentre });
    // The left pan is limited to −100 to 0 and defaults to −100, fully left; the right pan mirrors
    // it and defaults to 100.
    specs.push_back (
        { leftPan, "Left Pan", Range (-100.0f, 0.0f, 0.5f, 1.0f), -100.0f, false, true, TextFamily::panLeft });
    specs.push_back (
        { rightPan, "Right Pan", Range (0.0f, 100.0f, 0.5f, 1.0f), 100.0f, false, true, TextFamily::panRight });

    specs.push_back (gainSpec (midOutGain, "Mid Out Gain"));
    specs.push_back (gainSpec (sideOutGain, "Side Out Gain"));

    specs.push_back (switchSpec (bypassMid, "Bypass Mid", 0.0f, TextFamily::bypassSwitch));
    specs.push_back (switchSpec (bypassSide, "Bypass Side", 0.0f, TextFamily::bypassSwitch));
    specs.push_back (switchSpec (soloMid, "Solo Mid", 0.0f, TextFamily::onOffSwitch));
    specs.push_back (switchSpec (soloSide, "Solo Side", 0.0f, TextFamily::onOffSwitch));

    // Five discrete oversampling choices, 0 to 4, that chooseOversamplingFactor maps to a factor.
    specs.push_back ({ oversampling, "Oversampling", Range (0.0f, 4.0f, 1.0f, 1.0f), 0.0f, true, false,
                       TextFamily::oversamplingFactor });
    specs.push_back (switchSpec (offlineQuality, "Offline Oversampling Quality", 0.0f, TextFamily::offlineQuality));
    // Ghost curves and spectrum analysers default to on; the other switches default to 0.
    specs.push_back (switchSpec (ghostCurves, "Ghost Curves", 1.0f, TextFamily::onOffSwitch));
    specs.push_back (switchSpec (spectrumAnalysers, "Spectrum Analysers", 1.0f, TextFamily::onOffSwitch));
    specs.push_back (switchSpec (mode, "Mode", 0.0f, TextFamily::mode));

    // The assert checks in debug builds only that the appended count matches numParameters.
    jassert ((int)specs.size() == numParameters);
    return specs;
}

std::unique_ptr<juce::AudioProcessorValueTreeState::Parameter>
createParameter (const ParameterSpec& definition, const LogFreqValueToTextHelper& freqToText,
                 const LogFreqTextToValueHelper& textToFreq)
{
    using Attributes = juce::AudioProcessorValueTreeStateParameterAttributes;

    std::function<juce::String (float, int)> toText;
    std::function<float (const juce::String&)> fromText;

    // Frequency values are positions, so their text goes through the log-frequency helpers instead
    // of ParameterText.
    if (definition.textFamily == TextFamily::frequency)
    {
        toText = [freqToText] (float value, int) { return freqToText (value); };
        fromText = textToFreq;
    }
    else
    {
        // The family is captured by value, so the lambdas do not refer to the definition after
        // this call returns.
        toText = [family = definition.textFamily] (float value, int)
        { return ParameterText::valueToText (family, value); };
        fromText = [family = definition.textFamily] (const juce::String& text)
        { return ParameterText::textToValue (family, text); };
    }

    // Every parameter uses version hint 1 and is automatable. Discreteness comes from the spec,
    // and boolean stays false even for the switches.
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
