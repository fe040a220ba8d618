/*
 * Checks, through the whole processor, that each parameter identifier reaches exactly its own
 * strip setting, compressor, EQ band designs and broadcast message and nothing else, and how those
 * changes behave across threads, preparations and restored state. The helpers flatten the strip's
 * settings into a map of named numbers, and an Observation gathers that map with the gain
 * reductions, latency and audio and display band designs, so a test can take one before a change
 * and one after and compare every entry. The Route table lists each identifier with what it must
 * move. The EqRouting tests then follow a band change to the audio: a gliding peak gain, an
 * immediate type change, and a restored state that does not glide.
 */
#include "dsp/core/FrequencyAxis.h"
#include "plugin/ChainTestSupport.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>

using namespace ChainTest;

namespace
{
using Processor = MoxduovexAudioProcessor;

std::array<double, 5> asArray (const BiquadDesign& c) { return c.toArray(); }

// Bands are numbered 0 to 7 across both channels: band / 4 picks the channel and band % 4 the band
// within it, so band 6 is channel 1, band 2. This reads the design the audio path runs, unlike
// getBandDisplay, which gives the editor's.
std::array<double, 5> audioCoefficients (Processor& processor, int band)
{
    return asArray (StereoStripInternals::bandDesign (processor.strip, band / 4, band % 4));
}

double largestDifference (const std::array<double, 5>& a, const std::array<double, 5>& b)
{
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = juce::jmax (largest, std::abs (a[i] - b[i]));
    return largest;
}

// Only indices 0 to 4 of the display vector are read, so it must hold at least five coefficients.
double largestDifference (const std::vector<double>& display, const BiquadDesign& c)
{
    const auto expected = c.toArray();
    double largest = 0.0;
    for (size_t i = 0; i < 5; ++i)
        largest = juce::jmax (largest, std::abs (display[i] - expected[i]));
    return largest;
}

// The strip's settings as named numbers, so a comparison says which setting a change reached.
std::map<std::string, float> named (const StereoStrip::Settings& s)
{
    std::map<std::string, float> values;
    // Flags are stored as 0 or 1 so every entry is a float and one EXPECT_FLOAT_EQ loop can
    // compare them all.
    values["midSide"] = s.midSide ? 1.0f : 0.0f;
    values["leftInputPan"] = s.leftInputPanPercent;
    values["rightInputPan"] = s.rightInputPanPercent;
    values["factor"] = (float)s.oversamplingFactor;
    values["globalBypass"] = s.globalBypass;

    for (int c = 0; c < 2; ++c)
    {
        // Per-channel names carry a "ch0." or "ch1." prefix, and bands a further "bandN." counting
        // from 0, giving names such as "ch1.band2.type" as used in the Route table.
        const auto ch = "ch" + std::to_string (c) + ".";
        const auto i = (size_t)c;
        values[ch + "inputGain"] = s.inputGainDb[i];
        values[ch + "makeup"] = s.makeupGainDb[i];
        values[ch + "mix"] = s.mixPercent[i];
        values[ch + "outputGain"] = s.outputGainDb[i];
        values[ch + "pan"] = s.midSidePanPercent[i];
        values[ch + "drive"] = s.driveAmount[i];
        values[ch + "eqBypass"] = s.eqBypass[i];
        values[ch + "compressorBypass"] = s.compressorBypass[i];
        values[ch + "channelBypass"] = s.channelBypass[i];
        values[ch + "soloGain"] = s.soloGain[i];
        values[ch + "threshold"] = s.compressorDynamics[i].thresholdDb;
        values[ch + "ratio"] = s.compressorDynamics[i].ratio;
        values[ch + "attack"] = s.compressorDynamics[i].attackMs;
        values[ch + "release"] = s.compressorDynamics[i].releaseMs;
        values[ch + "knee"] = s.compressorDynamics[i].kneeWidthDb;

        for (int b = 0; b < 4; ++b)
        {
            const auto band = ch + "band" + std::to_string (b) + ".";
            const auto j = (size_t)b;
            // The type is stored as its index from EqBands::indexOf, the same number a Type
            // parameter takes, so paramSideEQBand3Type at 4 expects ch1.band2.type to read 4.
            values[band + "type"] = (float)EqBands::indexOf (s.bandType[i][j]);
            values[band + "frequency"] = s.bandFrequencyHz[i][j];
            values[band + "q"] = s.bandQ[i][j];
            values[band + "gain"] = s.bandGainDb[i][j];
            values[band + "bypassed"] = s.bandBypassed[i][j] ? 1.0f : 0.0f;
        }
    }

    return values;
}

// Everything a parameter change may reach, as seen from outside the listener.
struct Observation
{
    // Also holds the two detector high pass frequencies, which named leaves out and the
    // constructor adds.
    std::map<std::string, float> settings;
    // Linear gain of each compressor; 1 means no reduction.
    std::array<float, 2> gainReductions{};
    int latency = 0;
    std::array<std::array<double, 5>, EqBands::numBands> audio{};
    std::array<std::vector<double>, EqBands::numBands> display;

    // Static so the display designs can be read straight after a change, before any block is
    // processed.
    static std::array<std::vector<double>, EqBands::numBands> displays (Processor& processor)
    {
        std::array<std::vector<double>, EqBands::numBands> result;
        for (int band = 0; band < EqBands::numBands; ++band)
            result[(size_t)band] = processor.getBandDisplay (band).coefficients;
        return result;
    }

    explicit Observation (Processor& processor)
    {
        settings = named (processor.strip.getSettings());
        // Added here because named does not include the detector high pass, and two routes expect
        // exactly these names.
        for (int c = 0; c < 2; ++c)
            settings["ch" + std::to_string (c) + ".detectorHighPass"] =
                processor.strip.getSettings().detectorHighPassHz[(size_t)c];
        gainReductions = { processor.getCompressor (0).getGainReduction(),
                           processor.getCompressor (1).getGainReduction() };
        latency = processor.getLatencySamples();
        for (int band = 0; band < EqBands::numBands; ++band)
            audio[(size_t)band] = audioCoefficients (processor, band);
        display = displays (processor);
    }
};

struct Route
{
    const char* id;
    float value;
    // The strip's settings this change must move, by name, to these values; nothing else moves.
    std::map<std::string, float> settings = {};
    // The index -1 stands for none, for the compressor here and the band below.
    int compressor = -1; // channel whose compressor starts reducing
    int band = -1;       // band whose audio and display designs change
    // nullptr means the change must broadcast no message at all.
    const char* message = nullptr;
};

// BiquadDesign::peak takes linear gain, so decibels are converted first: +12 dB gives about 3.98.
double peakDesignGain (float decibels) { return juce::Decibels::decibelsToGain ((double)decibels); }
} // namespace

//==============================================================================
TEST (ParameterRouting, EachIdentifierReachesItsSettingAndSendsItsMessage)
{
    const char* midEq = "MidEQParameterChanged";
    const char* sideEq = "SideEQParameterChanged";
    const char* midCompressor = "MidCompressorParameterChanged";
    const char* sideCompressor = "SideCompressorParameterChanged";
    // Frequency parameters hold a normalised axis position; the setting they reach is in hertz, so
    // the expected value goes through the same FrequencyAxis mapping.
    const auto hertz = [] (float position) { return (float)FrequencyAxis::positionToFrequency ((double)position); };

    // Parameter names count bands from 1 and the settings from 0, and Side bands sit 4 after Mid
    // bands: paramSideEQBand3Type is band 6, ch1.band2.
    const Route routes[] = {
        { "paramMidInGain", -6.0f, { { "ch0.inputGain", -6.0f } } },
        { "paramSideInGain", 6.0f, { { "ch1.inputGain", 6.0f } } },
        // Band parameters: Mid bands are channel 0's, Side bands channel 1's.
        { "paramMidEQBand3Type", 0.0f, { { "ch0.band2.type", 0.0f } }, -1, 2, midEq },
        { "paramSideEQBand3Type", 4.0f, { { "ch1.band2.type", 4.0f } }, -1, 6, sideEq },
        { "paramMidEQBand1Freq", 0.3f, { { "ch0.band0.frequency", hertz (0.3f) } }, -1, 0, midEq },
        { "paramSideEQBand2Q", 4.0f, { { "ch1.band1.q", 4.0f } }, -1, 5, sideEq },
        { "paramSideEQBand4Gain", 6.0f, { { "ch1.band3.gain", 6.0f } }, -1, 7, sideEq },
        { "paramMidEQBand4Bypass", 1.0f, { { "ch0.band3.bypassed", 1.0f } }, -1, -1, midEq },
        // Compressors: the threshold counts decibels below full scale.
        { "paramMidCompressorThreshold", 30.0f, { { "ch0.threshold", -30.0f } }, 0, -1, midCompressor },
        { "paramSideCompressorThreshold", 30.0f, { { "ch1.threshold", -30.0f } }, 1, -1, sideCompressor },
        { "paramMidCompressorAttack", 50.0f, { { "ch0.attack", 50.0f } }, -1, -1, midCompressor },
        { "paramMidCompressorMakeup", 6.0f, { { "ch0.makeup", 6.0f } }, -1, -1, midCompressor },
        { "paramSideCompressorMix", 50.0f, { { "ch1.mix", 50.0f } }, -1, -1, sideCompressor },
        // The detector's high pass changes what the detector hears, not the curve the graph draws.
        { "paramMidCompressorHighPass", 150.0f, { { "ch0.detectorHighPass", 150.0f } } },
        { "paramSideCompressorHighPass", 500.0f, { { "ch1.detectorHighPass", 500.0f } } },
        { "paramMidPan", 30.0f, { { "ch0.pan", 30.0f } } },
        { "paramSidePan", -30.0f, { { "ch1.pan", -30.0f } } },
        { "paramLeftPan", -50.0f, { { "leftInputPan", -50.0f } } },
        { "paramRightPan", 50.0f, { { "rightInputPan", 50.0f } } },
        { "paramMidOutGain", 3.0f, { { "ch0.outputGain", 3.0f } } },
        { "paramSideOutGain", -3.0f, { { "ch1.outputGain", -3.0f } } },
        { "paramMidDrive", 5.0f, { { "ch0.drive", 5.0f } } },
        { "paramSideDrive", 5.0f, { { "ch1.drive", 5.0f } } },
        { "paramGhostCurves", 0.0f, {}, -1, -1, "GhostCurvesToggled" },
        { "paramSpectrumAnalysers", 0.0f, {}, -1, -1, "SpectrumAnalysersToggled" },
        { "paramBypassGlobal", 1.0f, { { "globalBypass", 1.0f } } },
        { "paramBypassMid", 1.0f, { { "ch0.channelBypass", 1.0f } } },
        { "paramBypassSide", 1.0f, { { "ch1.channelBypass", 1.0f } } },
        { "paramBypassMidEQ", 1.0f, { { "ch0.eqBypass", 1.0f } } },
        { "paramBypassSideEQ", 1.0f, { { "ch1.eqBypass", 1.0f } } },
        { "paramBypassMidCompressor", 1.0f, { { "ch0.compressorBypass", 1.0f } } },
        { "paramBypassSideCompressor", 1.0f, { { "ch1.compressorBypass", 1.0f } } },
        { "paramSoloMid", 1.0f, { { "ch1.soloGain", 0.0f } } },
        { "paramSoloSide", 1.0f, { { "ch0.soloGain", 0.0f } } },
        { "paramOversampling", 2.0f, { { "factor", 4.0f } } },
        { "paramMode", 1.0f, { { "midSide", 0.0f } }, -1, -1, "ModeChanged" },
        // Only read where it is used (the choice of the factor when rendering offline).
        { "paramOfflineQuality", 1.0f },
    };

    // Compressors that would reduce as soon as their threshold comes down; a 0 dB threshold never
    // reduces a signal below full scale, so the probe shows exactly who got new settings. The
    // probe is on the left only, so Mid and Side both carry it at -12 dB.
    const Settings base = { { "paramMidCompressorRatio", 4.0f },
                            { "paramSideCompressorRatio", 4.0f },
                            { "paramMidCompressorAttack", 1.0f },
                            { "paramSideCompressorAttack", 1.0f } };
    // A 0.5 sine on the left only: half the sum and half the difference are both 0.25, the -12 dB
    // the comment above gives, well over a -30 dB threshold.
    auto probe = sine (2, 512, 1000.0, 48000.0, 0.5f);
    probe.clear (1, 0, 512);

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.id);
        // A fresh chain for every route, so no route inherits another's change.
        PreparedChain chain (48000.0, 512, base);
        auto& processor = chain.processor;
        BroadcastRecorder recorder (processor);

        auto block = probe;
        // The first block sets the baseline: at the default thresholds neither compressor reduces,
        // which the loop below checks against 1.
        chain.process (block);
        const Observation before (processor);
        // Discards whatever was broadcast up to now, so only the change's own messages are counted
        // afterwards.
        recorder.take (5);

        chain.set (route.id, route.value);
        // Taken before any block, since display designs must already follow the change while the
        // audio waits for the audio thread.
        const auto displayAtOnce = Observation::displays (processor);
        block = probe;
        chain.process (block);
        const Observation after (processor);

        // Starts from the old values and overwrites only the route's names; the count check stops
        // a misspelt name from quietly adding a new key.
        auto expected = before.settings;
        for (const auto& [name, value] : route.settings)
        {
            ASSERT_EQ (expected.count (name), 1u) << name;
            expected[name] = value;
        }
        // Iterating over every setting, not just the route's, is what shows that nothing else
        // moved.
        for (const auto& [name, value] : after.settings)
            EXPECT_FLOAT_EQ (value, expected[name]) << name;

        for (int channel = 0; channel < 2; ++channel)
        {
            EXPECT_EQ (before.gainReductions[(size_t)channel], 1.0f);
            // Only the threshold routes lower a threshold, so only they may bring a compressor's
            // gain below 1.
            EXPECT_EQ (after.gainReductions[(size_t)channel] < 1.0f, route.compressor == channel)
                << "compressor " << channel;
        }

        // Latency may change only when the oversampling factor does.
        EXPECT_EQ (after.latency != before.latency, route.settings.count ("factor") > 0);

        for (int band = 0; band < EqBands::numBands; ++band)
        {
            // A bypass route has band -1: bypassing a band must redesign neither its audio nor its
            // display coefficients.
            const bool redesigned = band == route.band;
            EXPECT_EQ (after.audio[(size_t)band] != before.audio[(size_t)band], redesigned) << "audio band " << band;
            EXPECT_EQ (displayAtOnce[(size_t)band] != before.display[(size_t)band], redesigned)
                << "display band " << band;
        }

        // Exactly the route's one message, compared as a whole array, so a duplicate or extra
        // message fails too.
        const auto messages = recorder.take (5);
        if (route.message != nullptr)
            EXPECT_EQ (messages, juce::StringArray (route.message));
        else
            EXPECT_TRUE (messages.isEmpty()) << messages.joinIntoString (",");
    }
}

TEST (ParameterRouting, ChangesFromOtherThreadsReachTheMessageThread)
{
    // Host automation arrives on the audio or a host thread; its messages and display designs must
    // still be delivered and computed on the message thread.
    PreparedChain chain;
    // A second chain changed on the test's own thread, whose display design is the one the other
    // thread's change must produce.
    PreparedChain onMessageThread;
    BroadcastRecorder recorder (chain.processor);

    std::thread host (
        [&]
        {
            chain.set ("paramMidEQBand2Gain", 6.0f);
            chain.set ("paramMode", 1.0f);
            chain.set ("paramSideCompressorKnee", 5.0f);
        });
    // Joined before any comparison, so all three changes have been made when the display is read.
    host.join();
    onMessageThread.set ("paramMidEQBand2Gain", 6.0f);

    EXPECT_EQ (chain.processor.getBandDisplay (1).coefficients,
               onMessageThread.processor.getBandDisplay (1).coefficients);

    // The messages from the other thread arrive only through the message loop, so it is pumped
    // until three are recorded or the limit of 1000 passes.
    TestSupport::pumpMessagesUntil ([&] { return recorder.messages.size() >= 3; }, 1000);
    auto messages = recorder.take (20);
    // Sorted because the order in which messages from another thread arrive is not what is
    // checked.
    messages.sort (false);
    EXPECT_EQ (messages, juce::StringArray ("MidEQParameterChanged", "ModeChanged", "SideCompressorParameterChanged"));
}

TEST (ParameterRouting, DisplayDesignsAreReadyOnWhicheverThreadTheEditorRuns)
{
    // Plug-in wrappers build the processor while their own thread is the framework's message thread
    // and hand that role to the host's GUI thread when the editor is attached; the editor may also
    // read before the processor has learnt the change. Whatever thread reads, and whichever thread
    // changed the band, the design is the one of the current values.
    PreparedChain chain;
    PreparedChain reference;
    reference.set ("paramMidEQBand2Gain", 6.0f);
    const auto expected = reference.processor.getBandDisplay (1).coefficients;
    // A chain left at its defaults gives the flat design; the assertion makes sure the change is
    // visible at all.
    const auto flat = PreparedChain().processor.getBandDisplay (1).coefficients;
    ASSERT_NE (expected, flat);

    // Each read runs on a new thread, standing in for an editor on a thread other than the test's.
    const auto readOnAnotherThread = [&] (int band)
    {
        std::vector<double> result;
        std::thread editorThread ([&] { result = chain.processor.getBandDisplay (band).coefficients; });
        editorThread.join();
        return result;
    };

    EXPECT_EQ (readOnAnotherThread (1), flat) << "first read, before any change";

    chain.set ("paramMidEQBand2Gain", 6.0f);
    EXPECT_EQ (readOnAnotherThread (1), expected) << "changed on the message thread";

    // Reset on this thread first, so the read below can only see 6 dB if the change made on the
    // host thread reached the design.
    chain.set ("paramMidEQBand2Gain", 0.0f);
    std::thread host ([&] { chain.set ("paramMidEQBand2Gain", 6.0f); });
    host.join();
    EXPECT_EQ (readOnAnotherThread (1), expected) << "changed and read off the message thread";
    EXPECT_EQ (chain.processor.getBandDisplay (1).coefficients, expected) << "read on the message thread";
}

TEST (ParameterRouting, SampleRateChangedWhenThePreparedRateChangesWhatTheDisplayDrawsAt)
{
    struct Preparation
    {
        double rate;
        int blockSize;
        // How many messages, each SampleRateChanged, that preparation must broadcast.
        int messages;
    };

    // Before any preparation the display draws at 44.1 kHz, so a first preparation at that rate is
    // no change and one at another rate is.
    const std::vector<std::vector<Preparation>> sequences = {
        { { 44100.0, 512, 0 }, { 44100.0, 512, 0 }, { 48000.0, 512, 1 }, { 48000.0, 128, 0 }, { 44100.0, 256, 1 } },
        { { 96000.0, 512, 1 }, { 96000.0, 64, 0 } },
    };

    for (const auto& sequence : sequences)
    {
        // A bare processor rather than a PreparedChain, so the first prepareToPlay here is its
        // first preparation.
        MoxduovexAudioProcessor processor;
        BroadcastRecorder recorder (processor);

        // In the first sequence 44.1 kHz twice sends nothing, 48 kHz sends one, 48 kHz with a new
        // block size sends nothing since only the rate counts, and back to 44.1 kHz sends one.
        for (const auto& p : sequence)
        {
            processor.prepareToPlay (p.rate, p.blockSize);
            const auto messages = recorder.take (10);
            EXPECT_EQ (messages.size(), p.messages) << p.rate << " " << p.blockSize;
            if (p.messages > 0)
            {
                EXPECT_EQ (messages[0], "SampleRateChanged");
            }
        }

        // The display designs follow the last rate.
        const auto rate = sequence.back().rate;
        const auto& band = processor.getBandDisplay (2);
        // Band 2 is Mid band 3; at gain 1.0 the peak is flat, and the expected design is built at
        // the last prepared rate.
        const auto expected = BiquadDesign::peak (
            rate, (float)FrequencyAxis::positionToFrequency (rawValue (processor, "paramMidEQBand3Freq")), 0.8f, 1.0);
        EXPECT_LT (largestDifference (band.coefficients, expected), 1.0e-7) << rate;
    }
}

//==============================================================================
TEST (EqRouting, PeakGainGlidesOnTheAudioWhileTheDisplayJumps)
{
    // Mid band 2 (a Peak at 500 Hz) from 0 to +12 dB. Blocks of one control interval, so every
    // block holds exactly one tick.
    constexpr double rate = 48000.0;
    // Control interval in samples; blocks of this length each hold one tick, as the comment above
    // says.
    constexpr int interval = 56;
    // floor(0.1 / 56 * 48000) = floor(85.7) = 85 ticks; 85 * 56 = 4760 samples, about 0.0992 s,
    // which passes the 0.001 tolerance checked after the loop.
    const int steps = (int)std::floor (0.1 / interval * rate);

    // L-R mode, so the Mid band acts on the left output only, as the level check at the end needs.
    PreparedChain chain (rate, 512, { { "paramMode", 1.0f } });
    auto& processor = chain.processor;
    const auto frequency = (float)FrequencyAxis::positionToFrequency (rawValue (processor, "paramMidEQBand2Freq"));
    const auto q = rawValue (processor, "paramMidEQBand2Q");
    const auto design = [&] (float decibels)
    { return BiquadDesign::peak (rate, frequency, q, peakDesignGain (decibels)); };

    chain.set ("paramMidEQBand2Gain", 12.0f);

    EXPECT_LT (largestDifference (processor.getBandDisplay (1).coefficients, design (12.0f)), 1.0e-7);
    // Exactly the 0 dB design: setting a parameter must not touch the audio design until a block
    // runs.
    EXPECT_EQ (audioCoefficients (processor, 1), asArray (design (0.0f)));

    auto silence = sine (2, interval * steps, 500.0, rate, 0.0f);
    for (int k = 1; k <= steps; ++k)
    {
        // Processes samples (k - 1) * 56 to k * 56 in one block, so after block k the gain should
        // be 12 * k / 85 dB, about 0.14 dB for k = 1.
        chain.process (silence, interval, (k - 1) * interval, k * interval);
        const auto audio = audioCoefficients (processor, 1);
        EXPECT_LT (largestDifference (audio, asArray (design (12.0f * (float)k / (float)steps))), 1.0e-5) << k;
        if (k < steps)
        {
            // Until the last tick the target must not yet be reached, so the glide takes all 85
            // ticks.
            EXPECT_NE (audio, asArray (design (12.0f))) << k;
        }
    }
    EXPECT_LT (largestDifference (audioCoefficients (processor, 1), asArray (design (12.0f))), 1.0e-6);
    EXPECT_NEAR (steps * interval / rate, 0.1, 0.001);

    // And the design is the one running on the left channel: +12 dB at 500 Hz against a neutral
    // chain, the right channel untouched.
    PreparedChain neutral (rate, 512, { { "paramMode", 1.0f } });
    // 9600 samples; the level is measured over the second 4800, after the filters have settled.
    auto tone = sine (2, 9600, 500.0, rate);
    auto reference = tone;
    chain.process (tone);
    neutral.process (reference);

    const auto levelDb = [&] (const juce::AudioBuffer<float>& b, int channel)
    { return 20.0 * std::log10 (amplitudeAt (b.getReadPointer (channel, 4800), 4800, 500.0, rate)); };
    EXPECT_NEAR (levelDb (tone, 0) - levelDb (reference, 0), 12.0, 0.05);
    EXPECT_NEAR (levelDb (tone, 1) - levelDb (reference, 1), 0.0, 0.01);
}

TEST (EqRouting, TypeChangeReachesTheAudioAtTheNextTickWithoutARamp)
{
    constexpr double rate = 48000.0;
    PreparedChain chain (rate);
    auto& processor = chain.processor;
    const auto frequency = (float)FrequencyAxis::positionToFrequency (rawValue (processor, "paramMidEQBand2Freq"));
    const auto highPass = BiquadDesign::highPass (rate, frequency, rawValue (processor, "paramMidEQBand2Q"));
    // Taken before the type change, to show the audio keeps it until a block runs.
    const auto peakBefore = audioCoefficients (processor, 1);

    chain.set ("paramMidEQBand2Type", (float)EqBands::indexOf (EqBands::Type::highPass));
    EXPECT_LT (largestDifference (processor.getBandDisplay (1).coefficients, highPass), 1.0e-7);
    EXPECT_EQ (audioCoefficients (processor, 1), peakBefore) << "the audio changes on the audio thread";

    auto buffer = programme (2, 4000);
    // A single sample is enough for the high pass to be in place: the type switches at the next
    // tick with no ramp.
    chain.process (buffer, 1, 0, 1);
    EXPECT_LT (largestDifference (audioCoefficients (processor, 1), asArray (highPass)), 1.0e-7);

    // Nothing left to glide.
    chain.process (buffer, 512, 1);
    EXPECT_LT (largestDifference (audioCoefficients (processor, 1), asArray (highPass)), 1.0e-7);
}

TEST (EqRouting, RestoredStateTakesEffectInTheNextBlockWithoutGliding)
{
    // A chain that has only seen silence, given a state chunk, must play its next block exactly as
    // a chain prepared with those settings from the start: no glide of gains, filters, pans or
    // crossfades.
    const Settings restored = {
        { "paramMidInGain", -12.0f },
        { "paramSideOutGain", 6.0f },
        { "paramMidEQBand2Gain", 12.0f },
        { "paramSideEQBand2Type", 0.0f },
        { "paramSideEQBand2Freq", 0.4f },
        { "paramBypassMidCompressor", 1.0f },
        { "paramSideCompressorThreshold", 20.0f },
        { "paramSideCompressorRatio", 4.0f },
        { "paramSideCompressorMakeup", 3.0f },
        { "paramMidPan", 30.0f },
        { "paramMidDrive", 4.0f },
        { "paramOversampling", 1.0f },
    };

    PreparedChain source (48000.0, 512, restored);
    juce::MemoryBlock chunk;
    source.processor.getStateInformation (chunk);

    PreparedChain fresh (48000.0, 512, restored);
    // A chain at its defaults, run through silence first so its state has already played before
    // the chunk arrives.
    PreparedChain restoring;
    auto silence = sine (2, 2048, 100.0, 48000.0, 0.0f);
    restoring.process (silence);
    // The restored block must then match fresh, which had these settings from the start.
    restoring.processor.setStateInformation (chunk.getData(), (int)chunk.getSize());

    const auto input = programme (2, 512);
    auto output = input;
    auto expected = input;
    restoring.process (output);
    fresh.process (expected);

    // firstMismatch returns -1 when all 512 samples agree, so any glide at all fails the test.
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (firstMismatch (output.getReadPointer (channel), expected.getReadPointer (channel), 0, 512), -1)
            << channel;
}
