/*
 * Builds a fixed list of reference-render cases for the stereo strip and renders each one through
 * `StereoStrip` with `StripParameters`, applying its parameter changes at block boundaries. It
 * also stores renders as scaled 24-bit FLAC files and reads them back. `cases()` gives the list
 * and `input()` makes each case's deterministic signal. `render()` sets the starting settings,
 * prepares, and drives `renderWith()`, which cuts the signal into blocks and applies changes in
 * place. `writeFixture()` returns each file's power-of-two scale as a line in a string, and
 * `readFixture()` looks that scale up in the folder's scales.txt to undo the scaling.
 */
#include "ReferenceRenders.h"

#include "StripParameters.h"

#include "dsp/core/FrequencyAxis.h"
#include "dsp/strip/StereoStrip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace ReferenceRenders
{
namespace
{
    using Settings = std::vector<std::pair<juce::String, float>>;

    // Every band of both channels shaping, both compressors working, drive on both channels.
    Settings busy (float oversampling = 0.0f)
    {
        // Callers choose only the oversampling value; cases that call `busy()` without one get 0.
        return { { "paramMidInGain", 4.0f },
                 { "paramSideInGain", -3.0f },
                 { "paramMidEQBand1Type", 0.0f },
                 { "paramMidEQBand1Freq", 0.1f },
                 { "paramMidEQBand1Q", 0.707f },
                 { "paramMidEQBand2Gain", 5.0f },
                 { "paramMidEQBand3Gain", -6.0f },
                 { "paramMidEQBand3Q", 2.0f },
                 { "paramMidEQBand4Gain", 3.0f },
                 { "paramSideEQBand1Gain", -4.0f },
                 { "paramSideEQBand2Gain", 7.0f },
                 { "paramSideEQBand3Gain", -2.0f },
                 { "paramSideEQBand4Type", 4.0f },
                 { "paramSideEQBand4Freq", 0.9f },
                 { "paramMidCompressorThreshold", 24.0f },
                 { "paramMidCompressorRatio", 4.0f },
                 { "paramMidCompressorAttack", 5.0f },
                 { "paramMidCompressorRelease", 80.0f },
                 { "paramMidCompressorKnee", 6.0f },
                 { "paramMidCompressorMakeup", 6.0f },
                 { "paramSideCompressorThreshold", 18.0f },
                 { "paramSideCompressorRatio", 2.5f },
                 { "paramSideCompressorAttack", 12.0f },
                 { "paramSideCompressorRelease", 200.0f },
                 { "paramSideCompressorMix", 70.0f },
                 { "paramMidDrive", 3.0f },
                 { "paramSideDrive", 1.5f },
                 { "paramMidPan", 20.0f },
                 { "paramSidePan", -35.0f },
                 { "paramMidOutGain", -2.0f },
                 { "paramSideOutGain", 1.5f },
                 { "paramOversampling", oversampling } };
    }

    // Later pairs go after earlier ones, and `render` sets the settings in order, so a pair added
    // here for an id already present is set last.
    Settings with (Settings settings, const Settings& more)
    {
        settings.insert (settings.end(), more.begin(), more.end());
        return settings;
    }

    // Every band of both channels of one filter type, at spread frequencies, Qs and gains.
    Settings allBandsOfType (int type, float mode)
    {
        // `paramMode` goes first, and the band settings are appended after it.
        Settings settings{ { "paramMode", mode } };
        const float positions[] = { 0.12f, 0.38f, 0.61f, 0.86f };
        const float qs[] = { 0.5f, 1.4f, 4.0f, 9.0f };
        const float gains[] = { 6.0f, -9.0f, 12.0f, -4.0f };
        // Bands 0 to 3 fill the four Mid bands and bands 4 to 7 the four Side bands, each taking
        // its position, Q and gain from index band % 4.
        for (int band = 0; band < 8; ++band)
        {
            const auto prefix =
                juce::String (band < 4 ? "paramMidEQBand" : "paramSideEQBand") + juce::String (band % 4 + 1);
            const auto b = (size_t)(band % 4);
            settings.push_back ({ prefix + "Type", (float)type });
            // Side bands sit 0.05 higher and have gains at minus half the Mid gain. For example,
            // band 5 becomes `paramSideEQBand2` with Freq 0.43, Q 1.4 and Gain 4.5.
            settings.push_back ({ prefix + "Freq", positions[b] + (band >= 4 ? 0.05f : 0.0f) });
            settings.push_back ({ prefix + "Q", qs[b] });
            settings.push_back ({ prefix + "Gain", gains[b] * (band >= 4 ? -0.5f : 1.0f) });
        }
        return settings;
    }

    std::vector<Case> makeCases()
    {
        std::vector<Case> all;
        // Every `Case` is built by aggregate initialisation, so fields left out keep the defaults
        // that `Case` declares.
        const auto add = [&] (Case c) { all.push_back (std::move (c)); };

        // Only a name is given, so every other field, settings and changes included, comes from
        // `Case`'s defaults.
        add ({ "neutral-ms" });
        add ({ "neutral-lr", 48000.0, 512, { 512 }, 4096, 0.5f, false, { { "paramMode", 1.0f } } });

        static const char* const typeNames[] = { "eq-high-pass", "eq-low-shelf", "eq-peak", "eq-high-shelf",
                                                 "eq-low-pass" };
        // One case per type value from 0 to 4, each named from `typeNames` at the same index, so
        // the two lists must stay in step.
        for (int type = 0; type < 5; ++type)
            add ({ typeNames[type], 48000.0, 512, { 512 }, 4096, 0.5f, false, allBandsOfType (type, 0.0f) });
        // Starts from all peak bands in mode 1, then the appended pairs override four bands' types
        // and bypass one Side band.
        add ({ "eq-mixed-lr",
               48000.0,
               512,
               { 512 },
               4096,
               0.5f,
               false,
               with (allBandsOfType (2, 1.0f), { { "paramMidEQBand1Type", 0.0f },
                                                 { "paramMidEQBand2Type", 1.0f },
                                                 { "paramSideEQBand3Type", 3.0f },
                                                 { "paramSideEQBand4Type", 4.0f },
                                                 { "paramSideEQBand2Bypass", 1.0f } }) });

        add ({ "compressor-hard-knee",
               48000.0,
               512,
               { 512 },
               6000,
               0.9f,
               false,
               { { "paramMidCompressorThreshold", 20.0f },
                 { "paramMidCompressorRatio", 6.0f },
                 { "paramMidCompressorAttack", 2.0f },
                 { "paramMidCompressorRelease", 60.0f },
                 { "paramMidCompressorMakeup", 4.0f },
                 { "paramSideCompressorThreshold", 30.0f },
                 { "paramSideCompressorRatio", 20.0f },
                 { "paramSideCompressorAttack", 1.0f },
                 { "paramSideCompressorRelease", 20.0f } } });
        add ({ "compressor-soft-knee",
               48000.0,
               512,
               { 512 },
               6000,
               0.9f,
               false,
               { { "paramMode", 1.0f },
                 { "paramMidCompressorThreshold", 18.0f },
                 { "paramMidCompressorRatio", 3.0f },
                 { "paramMidCompressorKnee", 12.0f },
                 { "paramMidCompressorMix", 60.0f },
                 { "paramSideCompressorThreshold", 10.0f },
                 { "paramSideCompressorRatio", 20.0f },
                 { "paramSideCompressorKnee", 20.0f },
                 { "paramSideCompressorMakeup", -6.0f } } });
        add ({ "compressor-above-full-scale",
               48000.0,
               512,
               { 512 },
               6000,
               0.9f,
               false,
               { { "paramMidInGain", 18.0f },
                 { "paramMidEQBand2Gain", 12.0f },
                 { "paramMidCompressorThreshold", 12.0f },
                 { "paramMidCompressorRatio", 8.0f },
                 { "paramMidCompressorKnee", 10.0f },
                 { "paramMidOutGain", -18.0f } } });

        static const char* const driveNames[2][5] = {
            { "drive0-1x", "drive0-2x", "drive0-4x", "drive0-8x", "drive0-16x" },
            { "drive5-1x", "drive5-2x", "drive5-4x", "drive5-8x", "drive5-16x" },
        };
        // Ten cases, one for each pairing of drive 0 or 5 with oversampling choice 0 to 4, named
        // from `driveNames[driven][choice]`.
        for (int driven = 0; driven < 2; ++driven)
            for (int choice = 0; choice < 5; ++choice)
                add ({ driveNames[driven][choice],
                       48000.0,
                       512,
                       { 512 },
                       3072,
                       0.8f,
                       false,
                       { { "paramMidDrive", (float)driven * 5.0f },
                         { "paramSideDrive", (float)driven * 5.0f },
                         { "paramOversampling", (float)choice } } });

        // The changes switch the global bypass on at sample 1024 and off at 3584, so the render
        // covers entering and leaving bypass while busy.
        add ({ "global-bypass-16x",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               false,
               busy (4.0f),
               { { 1024, "paramBypassGlobal", 1.0f }, { 3584, "paramBypassGlobal", 0.0f } } });
        add ({ "channel-bypass-ms-4x",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               false,
               busy (2.0f),
               { { 1024, "paramBypassMid", 1.0f },
                 { 2560, "paramBypassSide", 1.0f },
                 { 4096, "paramBypassMid", 0.0f } } });
        add ({ "channel-bypass-lr-1x",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               false,
               with (busy(), { { "paramMode", 1.0f } }),
               { { 1024, "paramBypassSide", 1.0f }, { 3584, "paramBypassSide", 0.0f } } });
        add ({ "section-bypasses",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               false,
               busy(),
               { { 512, "paramBypassMidEQ", 1.0f },
                 { 1536, "paramBypassSideCompressor", 1.0f },
                 { 3072, "paramBypassMidEQ", 0.0f },
                 { 3584, "paramBypassMidCompressor", 1.0f },
                 { 4608, "paramSideEQBand2Bypass", 1.0f } } });
        add ({ "solos",
               48000.0,
               512,
               { 512 },
               8192,
               0.5f,
               false,
               with (busy(), { { "paramBypassSide", 1.0f } }),
               { { 1024, "paramSoloMid", 1.0f },
                 { 3072, "paramSoloSide", 1.0f },
                 { 5120, "paramSoloMid", 0.0f },
                 { 6656, "paramSoloSide", 0.0f } } });
        // Blocks of 256 while changes fall on multiples of 256. Mode switches at 6144 and the
        // Left/Right pans are set after it.
        add ({ "automation",
               48000.0,
               512,
               { 256 },
               8192,
               0.5f,
               false,
               busy(),
               { { 256, "paramMidInGain", -8.0f },
                 { 768, "paramMidEQBand2Freq", 0.7f },
                 { 1024, "paramSideEQBand3Q", 6.0f },
                 { 1536, "paramMidCompressorMakeup", -3.0f },
                 { 2048, "paramSideCompressorMix", 20.0f },
                 { 2304, "paramMidPan", -60.0f },
                 { 3072, "paramSidePan", 80.0f },
                 { 3328, "paramSideOutGain", -9.0f },
                 { 4096, "paramMidEQBand1Type", 1.0f },
                 { 4352, "paramMidCompressorThreshold", 30.0f },
                 { 5120, "paramMidDrive", 7.0f },
                 { 6144, "paramMode", 1.0f },
                 { 6400, "paramLeftPan", -40.0f },
                 { 6656, "paramRightPan", 70.0f } } });
        // The oversampling choice changes twice mid-render, from 1 to 4 at sample 1536 and to 2 at
        // 3584.
        add ({ "factor-changes",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               false,
               busy (1.0f),
               { { 1536, "paramOversampling", 4.0f }, { 3584, "paramOversampling", 2.0f } } });
        // Blocks of one sample, so every per-block step of the strip runs 2048 times.
        add ({ "one-sample-blocks",
               48000.0,
               512,
               { 1 },
               2048,
               0.5f,
               false,
               busy (1.0f),
               { { 300, "paramMidOutGain", 6.0f }, { 700, "paramBypassMidEQ", 1.0f } } });
        // The sizes cycle through 1, 7, 97, 256, 33, 511 and 2. The changes at 900, 2000 and 4000
        // also cut blocks short, as `renderWith` shows.
        add ({ "odd-blocks",
               48000.0,
               512,
               { 1, 7, 97, 256, 33, 511, 2 },
               6144,
               0.5f,
               false,
               busy (3.0f),
               { { 900, "paramSideInGain", 6.0f },
                 { 2000, "paramBypassGlobal", 1.0f },
                 { 4000, "paramBypassGlobal", 0.0f } } });
        // A maximum block of 4096 with every block at that size; the change at 4096 falls exactly
        // on the second block's start.
        add ({ "maximum-blocks",
               48000.0,
               4096,
               { 4096 },
               12288,
               0.5f,
               false,
               busy (2.0f),
               { { 4096, "paramMidEQBand3Gain", 9.0f } } });
        // Blocks of 1000 while `prepare` is told 300, so `strip.process` receives more samples per
        // call than were announced.
        add ({ "oversized-blocks", 48000.0, 300, { 1000 }, 5000, 0.5f, false, busy (1.0f) });

        add ({ "rate-44100", 44100.0, 512, { 512 }, 4096, 0.5f, false, busy (1.0f) });
        add ({ "rate-88200", 88200.0, 512, { 512 }, 6144, 0.5f, false, busy (2.0f) });
        add ({ "rate-96000-lr",
               96000.0,
               512,
               { 480 },
               6144,
               0.5f,
               false,
               with (busy (0.0f), { { "paramMode", 1.0f } }) });
        add ({ "rate-192000",
               192000.0,
               1024,
               { 1024 },
               12288,
               0.5f,
               false,
               busy (1.0f),
               { { 2048, "paramBypassMid", 1.0f }, { 3072, "paramMidInGain", 10.0f } } });
        add ({ "rate-32000",
               32000.0,
               512,
               { 512 },
               4096,
               0.5f,
               false,
               with (busy(), { { "paramSideEQBand4Type", 2.0f }, { "paramSideEQBand4Freq", 1.0f } }) });

        add ({ "rate-22050", 22050.0, 512, { 512 }, 4096, 0.5f, false, busy (1.0f) });
        // Below 21.4 kHz the drive stage's emphasis shelves sit just below half the rate.
        add ({ "rate-16000",
               16000.0,
               512,
               { 512 },
               4096,
               0.5f,
               false,
               busy (2.0f),
               { { 2048, "paramBypassGlobal", 1.0f } } });
        // Resonant bands at the bottom of the range, where the poles sit next to z = 1 and amplify
        // anything done to the states, and then silence in which they ring out.
        add ({ "eq-resonant-low-192000",
               192000.0,
               1024,
               { 1024 },
               48000,
               0.5f,
               false,
               { { "paramMidEQBand1Type", 2.0f },
                 { "paramMidEQBand1Freq", 0.0f },
                 { "paramMidEQBand1Q", 12.0f },
                 { "paramMidEQBand1Gain", 12.0f },
                 { "paramMidEQBand2Type", 1.0f },
                 { "paramMidEQBand2Freq", 0.0587f },
                 { "paramMidEQBand2Q", 12.0f },
                 { "paramMidEQBand2Gain", 12.0f },
                 { "paramMidEQBand3Freq", 0.1174f },
                 { "paramMidEQBand3Q", 12.0f },
                 { "paramMidEQBand3Gain", -12.0f },
                 { "paramSideEQBand1Type", 0.0f },
                 { "paramSideEQBand1Freq", 0.0323f },
                 { "paramSideEQBand1Q", 12.0f },
                 { "paramSideEQBand2Freq", 0.081f },
                 { "paramSideEQBand2Q", 12.0f },
                 { "paramSideEQBand2Gain", 12.0f } },
               {},
               24000 });
        // Peaks around the limit below which the drive stage at its minimum drive is a gain: its
        // linear stand-in comes and goes.
        add ({ "drive0-quiet-lr", 48000.0, 512, { 512 }, 8192, 0.45f, false, { { "paramMode", 1.0f } } });

        // `mono` is true, so `input` makes one channel and the strip processes a one-channel
        // buffer.
        add ({ "mono",
               48000.0,
               512,
               { 512 },
               6144,
               0.5f,
               true,
               busy (3.0f),
               { { 2048, "paramBypassGlobal", 1.0f }, { 4096, "paramBypassGlobal", 0.0f } } });
        add ({ "extremes-16x",
               48000.0,
               512,
               { 512 },
               3072,
               1.0f,
               false,
               { { "paramMidInGain", 24.0f },
                 { "paramSideInGain", 24.0f },
                 { "paramMidEQBand1Gain", 12.0f },
                 { "paramMidCompressorMakeup", 24.0f },
                 { "paramMidCompressorRatio", 20.0f },
                 // Loud inside, back down at the end: 24 bits keep -100 dBFS only below +24 dBFS.
                 { "paramMidOutGain", -24.0f },
                 { "paramSideOutGain", -24.0f },
                 { "paramMidDrive", 10.0f },
                 { "paramSideDrive", 10.0f },
                 { "paramOversampling", 4.0f } } });
        return all;
    }

    // The fixture file's name is the case name plus ".flac", so two cases with the same name would
    // share a file.
    juce::String fileNameOf (const Case& c) { return juce::String (c.name) + ".flac"; }
} // namespace

const std::vector<Case>& cases()
{
    // Built on first call as a function-local static and kept for the program's life, so the
    // returned reference stays valid and every call sees the same list.
    static const auto all = makeCases();
    return all;
}

juce::AudioBuffer<float> input (const Case& c)
{
    // A mono case gets one channel, any other gets two.
    const int numChannels = c.mono ? 1 : 2;
    juce::AudioBuffer<float> buffer (numChannels, c.length);
    // The generator is seeded from the name's hash, so each case's noise is the same on every run
    // and differs between cases.
    juce::Random random (juce::String (c.name).hashCode());

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < c.length; ++i)
        {
            const auto t = (double)i / c.sampleRate;
            // Channel 0 gets tones at 110, 2300 and 9100 Hz, and channel 1 at 155, 1600 and 9100
            // Hz. The amplitudes 0.4 + 0.25 + 0.1 plus noise up to 0.25 sum to at most 1.0, so the
            // peak never exceeds `inputLevel`.
            const auto tones = 0.4 * std::sin (juce::MathConstants<double>::twoPi * (110.0 + 45.0 * channel) * t) +
                               0.25 * std::sin (juce::MathConstants<double>::twoPi * (2300.0 - 700.0 * channel) * t) +
                               0.1 * std::sin (juce::MathConstants<double>::twoPi * 9100.0 * t);
            // The noise is drawn before the silence test, so silent samples still use up random
            // numbers and the noise before `silentFrom` stays the same.
            const auto noise = 0.25 * (random.nextDouble() * 2.0 - 1.0);
            // A negative `silentFrom` means the case never goes silent; otherwise every sample
            // from that index on is zero.
            const auto silent = c.silentFrom >= 0 && i >= c.silentFrom;
            buffer.setSample (channel, i, silent ? 0.0f : c.inputLevel * (float)(tones + noise));
        }

    return buffer;
}

juce::AudioBuffer<float> render (const Case& c) { return render (c, c.blockSizes); }

void renderWith (const Case& c, const std::vector<int>& blockSizes, juce::AudioBuffer<float>& buffer,
                 const std::function<void (const juce::String&, float)>& set,
                 const std::function<void (juce::AudioBuffer<float>&)>& process)
{
    // `nextChange` walks `c.changes` in list order, so the changes must be sorted by `atSample`. A
    // change listed after a later one waits until that later one is due.
    size_t nextChange = 0;
    size_t nextSize = 0;

    for (int start = 0; start < c.length;)
    {
        // Every change due at or before the block's start is applied before the block, so a change
        // is heard from its own sample onward.
        while (nextChange < c.changes.size() && c.changes[nextChange].atSample <= start)
        {
            set (c.changes[nextChange].id, c.changes[nextChange].value);
            ++nextChange;
        }

        const auto nextChangeAt = nextChange < c.changes.size() ? c.changes[nextChange].atSample : c.length;
        // The block ends at the sooner of the cyclic size, the next change or the end. With sizes
        // {512} and a change at 900, blocks start at 0 and 512, and the second is cut to 388 so
        // the change lands at 900.
        const auto size = juce::jmin (blockSizes[nextSize], juce::jmin (c.length, nextChangeAt) - start);
        // The size index advances even when the block was cut short, so the next block takes the
        // next size in the cycle. Each size must be positive, or `start` would never advance.
        nextSize = (nextSize + 1) % blockSizes.size();

        // This buffer refers to the channels of `buffer` from `start` without copying, so
        // `process` writes its output in place.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, size);
        process (block);
        start += size;
    }
}

juce::AudioBuffer<float> render (const Case& c, const std::vector<int>& blockSizes)
{
    StereoStrip strip;
    StripParameters parameters (strip);
    // Settings are applied in list order before `prepare`, so the strip is prepared with the
    // case's starting values.
    for (const auto& [id, value] : c.settings)
        parameters.set (id, value);
    // `prepare` gets the case's maximum block size, not the sizes actually used, which
    // `oversized-blocks` exceeds on purpose.
    parameters.prepare (c.sampleRate, c.maximumBlockSize);

    auto buffer = input (c);
    renderWith (
        c, blockSizes, buffer, [&] (const juce::String& id, float value) { parameters.set (id, value); },
        [&] (juce::AudioBuffer<float>& block)
        {
            // Denormals are flushed only while each block is processed, and the levels the strip
            // reports are thrown away.
            const juce::ScopedNoDenormals noDenormals;
            StereoStrip::Levels levels;
            strip.process (block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples(), false,
                           levels);
        });
    return buffer;
}

// The folder path comes from the `MOXDUOVEX_REFERENCE_RENDERS` preprocessor definition.
juce::File fixtureFolder() { return juce::File (MOXDUOVEX_REFERENCE_RENDERS); }

bool writeFixture (const Case& c, const juce::AudioBuffer<float>& output, const juce::File& folder,
                   juce::String& scales)
{
    // A power of two keeps the scaling exact; 24 bits then resolve far below the -100 dB the
    // comparison allows.
    float peak = 0.0f;
    // The peak is the largest absolute sample over every channel and the whole render.
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
        peak = juce::jmax (peak, output.getMagnitude (channel, 0, output.getNumSamples()));
    float scale = 1.0f;
    // The scale is the smallest power of two strictly above the peak. A peak of 0.7 gives 1,
    // exactly 1.0 gives 2, 3.1 gives 4, and silence gives 1, so scaled samples stay below full
    // scale.
    while (scale <= peak)
        scale *= 2.0f;

    juce::AudioBuffer<float> scaled (output);
    scaled.applyGain (1.0f / scale);

    auto file = folder.getChildFile (fileNameOf (c));
    // The old file is deleted first so the output stream starts on an empty file instead of
    // writing after its old contents.
    file.deleteFile();
    juce::FlacAudioFormat flac;
    // Writes 24-bit FLAC at the case's rate and channel count.
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (
        new juce::FileOutputStream (file), c.sampleRate, (unsigned int)output.getNumChannels(), 24, {}, 8));
    // A failed writer or write returns false and leaves `scales` unchanged, so no scale line is
    // added for a file that was not written.
    if (writer == nullptr || !writer->writeFromAudioSampleBuffer (scaled, 0, scaled.getNumSamples()))
        return false;

    // Each line in `scales` is the case name, a space and the scale. `readFixture` expects these
    // lines in scales.txt in the same folder, which this function does not write.
    scales << c.name << " " << juce::String (scale) << "\n";
    return true;
}

juce::AudioBuffer<float> readFixture (const Case& c, const juce::File& folder)
{
    float scale = 0.0f;
    // Every line whose text before the first space equals the case name sets the scale, so with
    // duplicate names the last one wins.
    for (const auto& line : juce::StringArray::fromLines (folder.getChildFile ("scales.txt").loadFileAsString()))
        if (line.upToFirstOccurrenceOf (" ", false, false) == c.name)
            scale = line.fromFirstOccurrenceOf (" ", false, false).getFloatValue();

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatReader> reader (
        flac.createReaderFor (new juce::FileInputStream (folder.getChildFile (fileNameOf (c))), true));
    // A missing or unreadable file, or a case with no positive scale line, gives an empty buffer
    // rather than a wrongly scaled one.
    if (reader == nullptr || scale <= 0.0f)
        return {};

    juce::AudioBuffer<float> buffer ((int)reader->numChannels, (int)reader->lengthInSamples);
    // Reads the whole file from its start, using the file's own channel count and length.
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    // Multiplying by the stored power of two undoes the division in `writeFixture` exactly,
    // returning the render's original level.
    buffer.applyGain (scale);
    return buffer;
}
} // namespace ReferenceRenders
