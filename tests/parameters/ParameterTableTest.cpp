/*
 * Checks the processor's parameter layout against a hand-written table of all 80 parameters, in
 * creation order. Each row covers identifier, name, range, skew, default, discreteness, smoothing
 * and default text, together with the processor's parallel arrays of identifiers, raw value
 * pointers and smoothing flags. A second test resolves every member of the processor's handle
 * structure to the parameter its identifier names and checks the band and compressor index
 * formulas. A third checks the eight EQ band display records.
 */
#include "plugin/MoxduovexAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The expected table, written out independently of the code that builds it.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // An interval of 0 means a continuous range, and a skew of 1 means a linear mapping from the
    // normalised value.
    float start, end, interval, skew, defaultValue;
    // smoothed is compared with the processor's isSmoothedParameter array, not with anything on
    // the JUCE parameter itself.
    bool discrete, smoothed;
    // The text the parameter shows at its default value.
    const char* defaultText;
};

// These are normalised positions on a log scale from 20 Hz to 20 kHz, which is how the band Freq
// parameters store frequency on a linear 0 to 1 range. For example, 100 Hz gives ln(5)/ln(1000),
// about 0.233.
const float logPosition100 = (float)((std::log (100.0) - std::log (20.0)) / (std::log (20000.0) - std::log (20.0)));
const float logPosition500 = (float)((std::log (500.0) - std::log (20.0)) / (std::log (20000.0) - std::log (20.0)));
const float logPosition5000 = (float)((std::log (5000.0) - std::log (20.0)) / (std::log (20000.0) - std::log (20.0)));
const float logPosition12000 = (float)((std::log (12000.0) - std::log (20.0)) / (std::log (20000.0) - std::log (20.0)));

// Rows follow the processor's creation order: three input rows, then 40 EQ band rows (Mid bands 1
// to 4, then Side, five fields each), two EQ bypasses, 14 compressor rows and the 21-row tail, 80
// in all.
std::vector<ExpectedParameter> expectedTable()
{
    std::vector<ExpectedParameter> table{
        { "paramBypassGlobal", "Bypass", 0, 1, 1, 1, 0, true, false, "Active" },
        { "paramMidInGain", "Mid In Gain", -24, 24, 0, 1, 0, false, true, "0.0dB" },
        { "paramSideInGain", "Side In Gain", -24, 24, 0, 1, 0, false, true, "0.0dB" },
    };

    // Per-band defaults: type index 1, 2, 2, 3 (Low Shelf, Peak, Peak, High Shelf), Freq as a log
    // position, Q, and the texts each shows.
    struct BandDefaults
    {
        float type, position, q;
        const char* typeText;
        const char* freqText;
        const char* qText;
    };
    const BandDefaults bands[] = { { 1, logPosition100, 3.28f, "Low Shelf", "100.0Hz", "3.28" },
                                   { 2, logPosition500, 0.8f, "Peak", "500.0Hz", "0.80" },
                                   { 2, logPosition5000, 0.8f, "Peak", "5.0kHz", "0.80" },
                                   { 3, logPosition12000, 3.28f, "High Shelf", "12.0kHz", "3.28" } };

    // Rows keep raw const char* pointers into these strings, so the strings must stay alive as
    // long as the returned vector. Each call clears them, which leaves rows from any earlier call
    // pointing at freed text.
    static std::vector<std::string> storage; // keeps the generated strings alive
    storage.clear();
    // 108 strings are kept per call (80 band ids and names, 28 compressor ones), below 200, so
    // emplace_back never reallocates. A reallocation could move short strings stored inside the
    // string objects and leave earlier c_str pointers dangling.
    storage.reserve (200);
    auto keep = [] (std::string s) { return storage.emplace_back (std::move (s)).c_str(); };

    for (const char* channel : { "Mid", "Side" })
    {
        for (int b = 0; b < 4; ++b)
        {
            // For example, Mid with b 0 gives the identifier stem paramMidEQBand1 and the name Mid
            // Band 1.
            const auto record = std::string ("param") + channel + "EQBand" + std::to_string (b + 1);
            const auto name = std::string (channel) + " Band " + std::to_string (b + 1);
            const auto& d = bands[b];
            table.push_back (
                { keep (record + "Type"), keep (name + " Type"), 0, 4, 1, 1, d.type, true, false, d.typeText });
            table.push_back (
                { keep (record + "Freq"), keep (name + " Freq"), 0, 1, 0, 1, d.position, false, true, d.freqText });
            // Q is continuous from 0.2 to 12 with a linear mapping.
            table.push_back ({ keep (record + "Q"), keep (name + " Q"), 0.2f, 12, 0, 1, d.q, false, true, d.qText });
            table.push_back (
                { keep (record + "Gain"), keep (name + " Gain"), -12, 12, 0, 1, 0, false, true, "0.00dB" });
            table.push_back (
                { keep (record + "Bypass"), keep (name + " Bypass"), 0, 1, 1, 1, 0, true, false, "Active" });
        }
    }

    table.push_back ({ "paramBypassMidEQ", "Mid EQ Bypass", 0, 1, 1, 1, 0, true, false, "Active" });
    table.push_back ({ "paramBypassSideEQ", "Side EQ Bypass", 0, 1, 1, 1, 0, true, false, "Active" });

    for (const char* channel : { "Mid", "Side" })
    {
        const auto id = std::string ("param") + channel + "Compressor";
        // The trailing space lets the suffixes below complete names such as "Mid Compressor
        // Threshold".
        const auto name = std::string (channel) + " Compressor ";
        table.push_back (
            { keep (id + "Threshold"), keep (name + "Threshold"), 0, 60, 0.1f, 0.8f, 0, false, false, "0.0dB" });
        table.push_back ({ keep (id + "Ratio"), keep (name + "Ratio"), 1, 20, 0.1f, 0.5f, 1, false, false, "1.0:1" });
        table.push_back ({ keep (id + "Attack"), keep (name + "Attack"), 1, 500, 1, 0.5f, 10, false, false, "10.0ms" });
        table.push_back (
            { keep (id + "Release"), keep (name + "Release"), 20, 5000, 1, 0.5f, 100, false, false, "100.0ms" });
        // The identifier ends in Knee while the name ends in Knee Width.
        table.push_back ({ keep (id + "Knee"), keep (name + "Knee Width"), 0, 20, 0, 1, 0, false, false, "0.0dB" });
        table.push_back ({ keep (id + "Makeup"), keep (name + "Makeup"), -24, 24, 0, 1, 0, false, true, "0.0dB" });
        table.push_back ({ keep (id + "Mix"), keep (name + "Mix"), 0, 100, 1, 1, 100, false, true, "100.0%" });
    }

    const std::vector<ExpectedParameter> tail{
        { "paramBypassMidCompressor", "Mid Compressor Bypass", 0, 1, 1, 1, 0, true, false, "Active" },
        { "paramBypassSideCompressor", "Side Compressor Bypass", 0, 1, 1, 1, 0, true, false, "Active" },
        { "paramMidDrive", "Mid Drive", 0, 10, 0.1f, 1, 0, false, false, "0.0" },
        { "paramSideDrive", "Side Drive", 0, 10, 0.1f, 1, 0, false, false, "0.0" },
        { "paramMidPan", "Mid Pan", -100, 100, 1, 1, 0, false, true, "0.0%" },
        { "paramSidePan", "Side Pan", -100, 100, 1, 1, 0, false, true, "0.0%" },
        { "paramLeftPan", "Left Pan", -100, 0, 0.5f, 1, -100, false, true, "100.0%L" },
        { "paramRightPan", "Right Pan", 0, 100, 0.5f, 1, 100, false, true, "100.0%R" },
        { "paramMidOutGain", "Mid Out Gain", -24, 24, 0, 1, 0, false, true, "0.0dB" },
        { "paramSideOutGain", "Side Out Gain", -24, 24, 0, 1, 0, false, true, "0.0dB" },
        { "paramBypassMid", "Bypass Mid", 0, 1, 1, 1, 0, true, false, "Active" },
        { "paramBypassSide", "Bypass Side", 0, 1, 1, 1, 0, true, false, "Active" },
        { "paramSoloMid", "Solo Mid", 0, 1, 1, 1, 0, true, false, "Off" },
        { "paramSoloSide", "Solo Side", 0, 1, 1, 1, 0, true, false, "Off" },
        { "paramOversampling", "Oversampling", 0, 4, 1, 1, 0, true, false, "1x" },
        { "paramOfflineQuality", "Offline Oversampling Quality", 0, 1, 1, 1, 0, true, false, "Same" },
        { "paramGhostCurves", "Ghost Curves", 0, 1, 1, 1, 1, true, false, "On" },
        { "paramSpectrumAnalysers", "Spectrum Analysers", 0, 1, 1, 1, 1, true, false, "On" },
        { "paramMode", "Mode", 0, 1, 1, 1, 0, true, false, "M-S" },
        // Added after the rest, so that every parameter above keeps its index.
        { "paramMidCompressorHighPass", "Mid Compressor High Pass", 20, 500, 0, 1, 20, false, false, "Off" },
        { "paramSideCompressorHighPass", "Side Compressor High Pass", 20, 500, 0, 1, 20, false, false, "Off" },
    };
    // The tail goes last, so the two compressor high-pass rows take indexes 78 and 79.
    table.insert (table.end(), tail.begin(), tail.end());
    return table;
}

// Each test gets a freshly constructed processor, so every parameter is still at its default.
class ParameterTable : public ::testing::Test
{
protected:
    MoxduovexAudioProcessor processor;
};
} // namespace

TEST_F (ParameterTable, EveryParameterMatchesTheTableInCreationOrder)
{
    const auto expected = expectedTable();
    const auto& hostParameters = processor.getParameters();

    // The counts are asserted first so the loop can index all five sequences up to 79 without
    // going out of bounds.
    ASSERT_EQ (expected.size(), 80u);
    ASSERT_EQ (hostParameters.size(), 80);
    ASSERT_EQ (processor.parameterIds.size(), 80);
    ASSERT_EQ (processor.rawParameterValues.size(), 80);
    ASSERT_EQ (processor.isSmoothedParameter.size(), 80);

    for (int index = 0; index < 80; ++index)
    {
        const auto& row = expected[(size_t)index];
        SCOPED_TRACE (row.id);

        // A null here means the parameter at this index was created as some other class.
        auto* parameter = dynamic_cast<juce::AudioProcessorValueTreeState::Parameter*> (hostParameters[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (processor.parameterIds[index], row.id);
        // A maximum length of 100 keeps the names from being shortened.
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getLabel(), "");

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        EXPECT_FLOAT_EQ (range.skew, row.skew);
        EXPECT_FALSE (range.symmetricSkew);

        // The default is stored normalised. Converting it back through the range compares it in
        // plain units, for example Release 100 on 20 to 5000.
        EXPECT_FLOAT_EQ (range.convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
        // Before any processing, the raw value must already hold the plain default, not the
        // normalised one.
        EXPECT_FLOAT_EQ (processor.rawParameterValues[index]->load(), row.defaultValue);
        EXPECT_EQ (parameter->isDiscrete(), row.discrete);
        // Even the 0/1 switches report false, so they are float parameters with an interval of 1.
        EXPECT_FALSE (parameter->isBoolean());
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (processor.isSmoothedParameter[index], row.smoothed);

        // Nothing has changed the parameter since construction, so the current text must be the
        // default text.
        EXPECT_EQ (parameter->getCurrentValueAsText(), row.defaultText);
        // This compares pointers, so the processor's array must hold the very atomic the value
        // tree state gives for this identifier.
        EXPECT_EQ (processor.rawParameterValues[index], processor.parameters.getRawParameterValue (row.id));
    }
}

namespace
{
using HandlesAndIds = std::vector<std::pair<const ParameterHandle*, juce::String>>;

// Appends five pairs per band, numbering bands from 1 in the identifier. Their order is free,
// because each pair is checked through the handle's own index.
void addBandHandles (HandlesAndIds& handles, const ParameterHandles::Channel& channel, const juce::String& word)
{
    for (size_t b = 0; b < channel.bands.size(); ++b)
    {
        const auto& band = channel.bands[b];
        const auto prefix = "param" + word + "EQBand" + juce::String (b + 1);
        handles.insert (handles.end(), { { &band.type, prefix + "Type" },
                                         { &band.freq, prefix + "Freq" },
                                         { &band.q, prefix + "Q" },
                                         { &band.gain, prefix + "Gain" },
                                         { &band.bypass, prefix + "Bypass" } });
    }
}

// Every handle with the identifier of the parameter it must point at.
HandlesAndIds handlesAndIds (const ParameterHandles& h)
{
    // The eight handles that belong to no channel.
    HandlesAndIds handles = {
        { &h.bypassGlobal, "paramBypassGlobal" },
        { &h.leftPan, "paramLeftPan" },
        { &h.rightPan, "paramRightPan" },
        { &h.oversampling, "paramOversampling" },
        { &h.offlineQuality, "paramOfflineQuality" },
        { &h.ghostCurves, "paramGhostCurves" },
        { &h.spectrumAnalysers, "paramSpectrumAnalysers" },
        { &h.mode, "paramMode" },
    };

    // Channel 0 is Mid and channel 1 is Side, matching the word used in the identifiers.
    for (size_t c = 0; c < 2; ++c)
    {
        const juce::String word = c == 0 ? "Mid" : "Side";
        const auto& channel = h.channels[c];
        // Bypass identifiers put the word after "paramBypass", as in paramBypassMidEQ, unlike the
        // other channel identifiers.
        handles.insert (handles.end(), { { &channel.inGain, "param" + word + "InGain" },
                                         { &channel.eqBypass, "paramBypass" + word + "EQ" },
                                         { &channel.compressorBypass, "paramBypass" + word + "Compressor" },
                                         { &channel.drive, "param" + word + "Drive" },
                                         { &channel.pan, "param" + word + "Pan" },
                                         { &channel.outGain, "param" + word + "OutGain" },
                                         { &channel.bypass, "paramBypass" + word },
                                         { &channel.solo, "paramSolo" + word } });

        addBandHandles (handles, channel, word);

        const auto& compressor = channel.compressor;
        // The compressor list includes HighPass, although that parameter sits at the very end of
        // the layout rather than with the other compressor fields.
        const auto prefix = "param" + word + "Compressor";
        handles.insert (handles.end(), { { &compressor.threshold, prefix + "Threshold" },
                                         { &compressor.ratio, prefix + "Ratio" },
                                         { &compressor.attack, prefix + "Attack" },
                                         { &compressor.release, prefix + "Release" },
                                         { &compressor.knee, prefix + "Knee" },
                                         { &compressor.makeup, prefix + "Makeup" },
                                         { &compressor.mix, prefix + "Mix" },
                                         { &compressor.highPass, prefix + "HighPass" } });
    }

    // That makes 8 global handles plus 36 per channel (8 channel, 20 band, 8 compressor), 80 in
    // all.
    return handles;
}
} // namespace

TEST_F (ParameterTable, HandlesPointAtTheirParameters)
{
    const auto handles = handlesAndIds (processor.handles);

    // Every parameter has its handle, and each handle its own parameter's index and value.
    EXPECT_EQ (handles.size(), (size_t)ParameterLayout::numParameters);
    for (const auto& [handle, id] : handles)
    {
        // A negative index would mean the handle never found its parameter, so it is asserted
        // before being used as an index.
        ASSERT_GE (handle->index, 0) << id;
        EXPECT_EQ (processor.parameterIds[handle->index], id);
        // Pointer identity: the handle reads the same atomic that the value tree state holds for
        // this identifier.
        EXPECT_EQ (handle->raw, processor.parameters.getRawParameterValue (id)) << id;
    }

    // Band k, field f sits at 3 + 5k + f, after the three input parameters.
    EXPECT_EQ (processor.firstEqParameterIndex, 3);
    EXPECT_EQ (processor.parametersPerBand, 5);
    // 45 is 3 input parameters, 40 band parameters and the 2 EQ bypasses.
    EXPECT_EQ (processor.firstCompressorParameterIndex, 45);

    // Band 7, field 3 (Gain) and compressor 1, field 6 (Mix) through the index formulas.
    EXPECT_EQ (processor.parameterIds[3 + 7 * 5 + 3], "paramSideEQBand4Gain");
    // 45 + 7 + 6 = 58. The Side compressor block starts at 52, and Mix is its field 6, counting
    // from 0.
    EXPECT_EQ (processor.parameterIds[45 + 7 * 1 + 6], "paramSideCompressorMix");
}

TEST_F (ParameterTable, BandRecordsAndDisplayNames)
{
    // Eight records: Mid bands 1 to 4, then Side bands 1 to 4.
    ASSERT_EQ (processor.eqBandDisplays.size(), 8u);

    const char* names[] = { "Mid Band 1",  "Mid Band 2",  "Mid Band 3",  "Mid Band 4",
                            "Side Band 1", "Side Band 2", "Side Band 3", "Side Band 4" };
    // Colours are indexed by band % 4, so Mid and Side bands in the same position share a colour.
    const juce::uint32 colours[] = { 0xffdc5a57, 0xffb75aca, 0xff2ba0ef, 0xff01b06e };

    for (int band = 0; band < 8; ++band)
    {
        const auto& record = processor.eqBandDisplays[(size_t)band];
        EXPECT_EQ (processor.getBandDisplayName (band), names[band]);
        // The record name has no spaces and includes "EQ", unlike the display name above.
        EXPECT_EQ (record.name, juce::String (band < 4 ? "MidEQBand" : "SideEQBand") + juce::String (band % 4 + 1));
        EXPECT_EQ (record.colour.getARGB(), colours[band % 4]);
        // Every record holds five coefficients and starts with a gain of 1.
        EXPECT_EQ (record.coefficients.size(), 5u);
        EXPECT_FLOAT_EQ (record.gain, 1.0f);
    }

    // Record 5 is Side band 2, which holds its 500 Hz default in hertz rather than as a position.
    // Record 7 is Side band 4, whose shelf Q is 3.28.
    EXPECT_FLOAT_EQ (processor.eqBandDisplays[5].frequency, 500.0f);
    EXPECT_FLOAT_EQ (processor.eqBandDisplays[7].q, 3.28f);
}
