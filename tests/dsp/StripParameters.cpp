/*
 * Keeps a map from parameter identifier to its range and current raw value, builds it from
 * defaults (the global ones, then one set for Mid and one for Side), and routes each value to a
 * StereoStrip setter by matching pieces of the identifier. The constructor applies every default.
 * set snaps a value the way a host parameter does and applies it only when it changes. prepare
 * applies everything again, then sets the oversampling factor and prepares the strip. The
 * compressor's threshold, ratio, attack, release and knee reach the strip together, so changing
 * any one of them re-reads all five.
 */
#include "StripParameters.h"

#include "dsp/dynamics/DetectorHighPass.h"

#include "dsp/core/FrequencyAxis.h"

namespace
{
using Range = juce::NormalisableRange<float>;

// Interval 1 over 0..1, so snapping leaves only 0 or 1.
const Range switchRange{ 0.0f, 1.0f, 1.0f, 1.0f };
const Range gainRange{ -24.0f, 24.0f, 0.0f, 1.0f };
// Index 0 is Mid and 1 is Side; apply maps any identifier containing "Side" to channel 1, so
// identifiers built from these words find their channel again.
const char* const channelWords[2] = { "Mid", "Side" };

// The bands' defaults: a low shelf, two peaks and a high shelf on both channels.
struct BandDefaults
{
    EqBands::Type type;
    float hertz, q;
};
// Indexed by band 0..3, while the identifiers number the bands from 1.
constexpr BandDefaults bandDefaults[] = {
    { EqBands::Type::lowShelf, 100.0f, 3.28f },
    { EqBands::Type::peak, 500.0f, 0.8f },
    { EqBands::Type::peak, 5000.0f, 0.8f },
    { EqBands::Type::highShelf, 12000.0f, 3.28f },
};
} // namespace

StripParameters::StripParameters (StereoStrip& s) : strip (s)
{
    add ("paramBypassGlobal", switchRange, 0.0f);
    add ("paramMode", switchRange, 0.0f);
    add ("paramOversampling", Range (0.0f, 4.0f, 1.0f, 1.0f), 0.0f);
    add ("paramLeftPan", Range (-100.0f, 0.0f, 0.5f, 1.0f), -100.0f);
    add ("paramRightPan", Range (0.0f, 100.0f, 0.5f, 1.0f), 100.0f);
    addChannel (0);
    addChannel (1);

    // Applied in the map's key order, after every parameter exists, because some setters read
    // several parameters at once.
    for (const auto& parameter : parameters)
        apply (parameter.first);
}

void StripParameters::add (const juce::String& id, Range range, float defaultValue)
{
    // The framework's parameter starts at its default taken to 0..1 and back, snapped: a 10 ms
    // attack starts at 10, not at the 10.000001 the round trip alone gives.
    parameters[id] = { range, range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (defaultValue))) };
}

void StripParameters::addChannel (int channel)
{
    const juce::String word = channelWords[channel];
    add ("param" + word + "InGain", gainRange, 0.0f);
    add ("param" + word + "OutGain", gainRange, 0.0f);
    add ("param" + word + "Drive", Range (0.0f, 10.0f, 0.1f, 1.0f), 0.0f);
    add ("param" + word + "Pan", Range (-100.0f, 100.0f, 1.0f, 1.0f), 0.0f);
    // Gives "paramBypassMid" and "paramSoloMid", with the word last; the EQ and compressor
    // bypasses below put it in the middle, which apply tells apart by the order of its tests.
    for (const auto* switchId : { "paramBypass", "paramSolo" })
        add (switchId + word, switchRange, 0.0f);
    add ("paramBypass" + word + "EQ", switchRange, 0.0f);
    add ("paramBypass" + word + "Compressor", switchRange, 0.0f);

    for (int b = 0; b < 4; ++b)
    {
        const auto prefix = "param" + word + "EQBand" + juce::String (b + 1);
        const auto& defaults = bandDefaults[b];
        // The type is stored as an index 0..4 in steps of 1; applyBand turns it back into a type.
        add (prefix + "Type", Range (0.0f, 4.0f, 1.0f, 1.0f), (float)EqBands::indexOf (defaults.type));
        // The frequency is stored as a 0..1 position on FrequencyAxis, not in hertz; applyBand
        // converts it back.
        add (prefix + "Freq", Range (0.0f, 1.0f, 0.0f, 1.0f),
             (float)FrequencyAxis::frequencyToPosition ((double)defaults.hertz));
        add (prefix + "Q", Range (0.2f, 12.0f, 0.0f, 1.0f), defaults.q);
        add (prefix + "Gain", Range (-12.0f, 12.0f, 0.0f, 1.0f), 0.0f);
        add (prefix + "Bypass", switchRange, 0.0f);
    }

    const auto compressor = "param" + word + "Compressor";
    add (compressor + "Threshold", Range (0.0f, 60.0f, 0.1f, 0.8f), 0.0f);
    add (compressor + "Ratio", Range (1.0f, 20.0f, 0.1f, 0.5f), 1.0f);
    add (compressor + "Attack", Range (1.0f, 500.0f, 1.0f, 0.5f), 10.0f);
    add (compressor + "Release", Range (20.0f, 5000.0f, 1.0f, 0.5f), 100.0f);
    add (compressor + "Knee", Range (0.0f, 20.0f, 0.0f, 1.0f), 0.0f);
    add (compressor + "Makeup", gainRange, 0.0f);
    add (compressor + "Mix", Range (0.0f, 100.0f, 1.0f, 1.0f), 100.0f);
    add (compressor + "HighPass", Range (DetectorHighPass::offHz, DetectorHighPass::maximumHz),
         DetectorHighPass::offHz);
}

// An unknown identifier asserts in debug builds and reads as 0.
float StripParameters::get (const juce::String& id) const
{
    const auto found = parameters.find (id);
    jassert (found != parameters.end());
    return found != parameters.end() ? found->second.value : 0.0f;
}

juce::StringArray StripParameters::ids() const
{
    juce::StringArray all;
    for (const auto& parameter : parameters)
        all.add (parameter.first);
    return all;
}

const juce::NormalisableRange<float>& StripParameters::rangeOf (const juce::String& id) const
{
    const auto found = parameters.find (id);
    jassert (found != parameters.end());
    // An unknown identifier falls back to switchRange, a static object, so the returned reference
    // stays valid.
    return found != parameters.end() ? found->second.range : switchRange;
}

void StripParameters::set (const juce::String& id, float value)
{
    auto found = parameters.find (id);
    jassert (found != parameters.end());
    if (found == parameters.end())
        return;

    // Snapped to 0..1 and back as the host's value, then as the value the listeners are told.
    const auto& range = found->second.range;
    const auto toNormalised = [&range] (float v) { return range.convertTo0to1 (range.snapToLegalValue (v)); };
    const auto fromNormalised = [&range] (float v)
    { return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, v))); };
    // Snapping also clamps to the range: a gain of 30 on gainRange comes out as 24, and an attack
    // of 10.3 comes out as 10.
    const auto raw = fromNormalised (toNormalised (fromNormalised (toNormalised (value))));

    // An exact match stops here, so setting the same value again never reaches the strip.
    if (raw == found->second.value)
        return;
    found->second.value = raw;
    apply (id);
}

void StripParameters::prepare (double sampleRate, int maximumBlockSize)
{
    for (const auto& parameter : parameters)
        apply (parameter.first);
    // The stored value 0..4 becomes a factor of 1, 2, 4, 8 or 16; for example, 2 gives 4. The
    // factor is set before strip.prepare so that preparation uses it.
    strip.setOversamplingFactor (1 << juce::roundToInt (get ("paramOversampling")));
    strip.prepare (sampleRate, maximumBlockSize);
}

void StripParameters::apply (const juce::String& id)
{
    const auto value = get (id);
    const auto on = value >= 0.5f;
    // Global identifiers ignore c.
    const auto c = id.contains ("Side") ? 1 : 0;

    // The order of these tests matters. "EQBand" and "Compressor" come before the "EQ" and
    // "paramBypass" tests, because "paramBypassMidCompressor" also starts with "paramBypass".
    // "paramSolo" comes before "paramBypass". The left and right pans come before the ending
    // "Pan", which would send them to the mid-side pan. A paramMode of 0 turns mid-side mode on.
    if (id == "paramMode")
        strip.setMidSideMode (!on);
    else if (id == "paramBypassGlobal")
        strip.setBypassed (on);
    else if (id == "paramOversampling")
        strip.setOversamplingFactor (1 << juce::roundToInt (value));
    else if (id == "paramLeftPan")
        strip.setLeftInputPanPercent (value);
    else if (id == "paramRightPan")
        strip.setRightInputPanPercent (value);
    else if (id.contains ("EQBand"))
        applyBand (id, c, value);
    else if (id.contains ("Compressor"))
        applyCompressor (id, c, value);
    else if (id.endsWith ("EQ"))
        strip.setEqBypassed (c, on);
    else if (id.startsWith ("paramSolo"))
        strip.setSoloed (isOn ("paramSoloMid"), isOn ("paramSoloSide"));
    else if (id.startsWith ("paramBypass"))
        strip.setChannelBypassed (c, on);
    else if (id.endsWith ("InGain"))
        strip.setInputGainDb (c, value);
    else if (id.endsWith ("OutGain"))
        strip.setOutputGainDb (c, value);
    else if (id.endsWith ("Drive"))
        strip.setDriveAmount (c, value);
    else if (id.endsWith ("Pan"))
        strip.setMidSidePanPercent (c, value);
    else
        jassertfalse;
}

void StripParameters::applyBand (const juce::String& id, int channel, float value)
{
    // For example, "paramSideEQBand3Gain" gives "3Gain", which reads as 3 and so as band index 2.
    // Any field other than Type, Freq, Q or Gain is taken as the band's bypass.
    const auto field = id.fromFirstOccurrenceOf ("EQBand", false, false);
    const auto band = field.getIntValue() - 1;
    if (field.endsWith ("Type"))
        strip.setEqBandType (channel, band, EqBands::typeFromIndex ((int)value));
    else if (field.endsWith ("Freq"))
        strip.setEqBandFrequencyHz (channel, band, (float)FrequencyAxis::positionToFrequency ((double)value));
    else if (field.endsWith ("Q"))
        strip.setEqBandQ (channel, band, value);
    else if (field.endsWith ("Gain"))
        strip.setEqBandGainDb (channel, band, value);
    else
        strip.setEqBandBypassed (channel, band, value >= 0.5f);
}

void StripParameters::applyCompressor (const juce::String& id, int channel, float value)
{
    const auto prefix = "param" + juce::String (channelWords[channel]) + "Compressor";
    // The compressor bypass is tested first because its identifier, "paramBypassMidCompressor",
    // also contains "Compressor".
    if (id.startsWith ("paramBypass"))
        strip.setCompressorBypassed (channel, value >= 0.5f);
    else if (id.endsWith ("Makeup"))
        strip.setCompressorMakeupGainDb (channel, value);
    else if (id.endsWith ("Mix"))
        strip.setCompressorMixPercent (channel, value);
    else if (id.endsWith ("HighPass"))
        strip.setCompressorDetectorHighPassHz (channel, value);
    else
    {
        // The threshold parameter counts decibels below full scale.
        const auto threshold = get (prefix + "Threshold");
        // A threshold of 12 becomes -12 dBFS; 0 stays 0.
        strip.setCompressorDynamics (channel, threshold > 0.0f ? -threshold : 0.0f, get (prefix + "Ratio"),
                                     get (prefix + "Attack"), get (prefix + "Release"), get (prefix + "Knee"));
    }
}
