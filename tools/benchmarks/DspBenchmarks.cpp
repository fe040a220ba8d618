#include "BenchmarkSupport.h"

#include "dsp/drive/PolyphaseOversampler.h"
#include "dsp/drive/Saturator.h"
#include "dsp/dynamics/Compressor.h"
#include "dsp/eq/EqBandDesign.h"
#include "dsp/eq/LinearPhaseEq.h"
#include "dsp/eq/StereoEq.h"
#include "dsp/strip/StereoStrip.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

using namespace BenchmarkSupport;

// Each section of the strip on its own, over host-sized blocks of both channels, and the whole
// strip in the configurations the peer comparison uses. "ns_per_frame" is the time for one sample
// of both channels; "ns_per_block" for one block of hostBlock frames.
namespace
{
juce::AudioBuffer<float> makeProgramme (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, testSignal (i + 977 * channel));
    return buffer;
}

// The EQ of the peer comparison, the same four bands in each channel.
struct PeerBand
{
    EqBands::Type type;
    float hertz, q, gainDb;
};

constexpr PeerBand peerBands[StereoEq::numBands] = { { EqBands::Type::highPass, 30.0f, 0.707f, 0.0f },
                                                     { EqBands::Type::lowShelf, 120.0f, 0.8f, 3.0f },
                                                     { EqBands::Type::peak, 1000.0f, 1.0f, -4.0f },
                                                     { EqBands::Type::highShelf, 8000.0f, 0.8f, 2.0f } };

// The settings of the peer comparison: four active bands per channel and a compressor working.
void configurePeerSettings (StereoStrip& strip, bool eq, bool compressor)
{
    strip.setMidSideMode (false);
    for (int c = 0; c < 2; ++c)
    {
        for (int b = 0; b < StereoEq::numBands; ++b)
        {
            strip.setEqBandType (c, b, peerBands[b].type);
            strip.setEqBandFrequencyHz (c, b, peerBands[b].hertz);
            strip.setEqBandQ (c, b, peerBands[b].q);
            strip.setEqBandGainDb (c, b, peerBands[b].gainDb);
        }
        strip.setEqBypassed (c, !eq);
        strip.setCompressorDynamics (c, -24.0f, 4.0f, 10.0f, 100.0f, 6.0f);
        strip.setCompressorMakeupGainDb (c, 6.0f);
        strip.setCompressorBypassed (c, !compressor);
    }
    strip.setLeftInputPanPercent (-100.0f);
    strip.setRightInputPanPercent (100.0f);
}
} // namespace

// Both channels' four bands (the peer settings), one block at a time.
static void stereoEq (benchmark::State& state)
{
    StereoEq eq;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < StereoEq::numBands; ++b)
            eq.setCoefficients (c, b,
                                EqBandDesign::makeAudioCoefficients (peerBands[b].type, peerBands[b].hertz,
                                                                     peerBands[b].q, peerBands[b].gainDb, sampleRate));

    const StereoEq::Running running{ { { true, true, true, true }, { true, true, true, true } } };
    const auto input = makeProgramme (hostBlock);
    juce::AudioBuffer<float> block (2, hostBlock);

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        eq.process (block.getWritePointer (0), block.getWritePointer (1), hostBlock, running);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, hostBlock);
}
BENCHMARK (stereoEq);

// The same curves as one linear-phase filter per channel. Argument 0: steady; 1: a new design
// asked for every block, as while a band glides, so that every partition crossfades (the designs
// themselves run on the engine's own thread, outside the time measured here).
static void linearPhaseEq (benchmark::State& state)
{
    std::array<SectionCascades, 2> curves;
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < StereoEq::numBands; ++b)
        {
            // The second curve differs a little, so that a change is a new filter.
            const auto design = EqBandDesign::makeAudioCoefficients (
                peerBands[b].type, peerBands[b].hertz, peerBands[b].q, peerBands[b].gainDb - (float)c, sampleRate);
            for (auto& channel : curves[(size_t)c].channels)
                channel.add ({ design.b0, design.b1, design.b2, design.a1, design.a2 });
        }

    LinearPhaseEq eq;
    eq.prepare (sampleRate);
    eq.setCascadesNow (curves[0]);
    const auto gliding = state.range (0) != 0;
    const auto input = makeProgramme (hostBlock);
    juce::AudioBuffer<float> block (2, hostBlock);
    int blocks = 0;

    for (auto _ : state)
    {
        if (gliding)
            eq.setCascades (curves[(size_t)(++blocks % 2)]);
        block.makeCopyOf (input, true);
        eq.process (block.getWritePointer (0), block.getWritePointer (1), hostBlock);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, hostBlock);
}
BENCHMARK (linearPhaseEq)->Arg (0)->Arg (1);

// Both compressors working hard (soft knee, makeup, mix), one control interval at a time; the
// argument is their detectors' high pass in hertz (20: off).
static void compressorPair (benchmark::State& state)
{
    Compressor first, second;
    for (auto* c : { &first, &second })
    {
        c->prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 6.0f);
        c->setDetectorHighPassHz ((float)state.range (0));
    }

    constexpr int interval = 56;
    const auto input = makeProgramme (hostBlock);
    juce::AudioBuffer<float> block (2, hostBlock);
    std::vector<float> scratch (3 * interval);
    const float makeup[2] = { 2.0f, 2.0f }, mix[2] = { 0.8f, 0.8f };
    const bool running[2] = { true, true };

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        for (int start = 0; start < hostBlock; start += interval)
        {
            const auto n = juce::jmin (interval, hostBlock - start);
            Compressor::processPair (first, block.getWritePointer (0, start), second, block.getWritePointer (1, start),
                                     n, makeup, mix, running, scratch.data());
        }
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    reportPerFrame (state, hostBlock);
}
BENCHMARK (compressorPair)->Arg (20)->Arg (150);

// Both channels' drive stage; the argument is the oversampling factor.
static void driveStage (benchmark::State& state)
{
    const auto factor = static_cast<int> (state.range (0));
    Saturator mid, side;
    mid.prepare (hostBlock, factor, sampleRate, 5.0f);
    side.prepare (hostBlock, factor, sampleRate, 5.0f);

    const auto input = makeProgramme (hostBlock);
    juce::AudioBuffer<float> block (4, hostBlock);

    for (auto _ : state)
    {
        for (int c = 0; c < 4; ++c)
            block.copyFrom (c, 0, input, c % 2, 0, hostBlock);

        // Oversampled, the channel bypass's dry copies ride along.
        Saturator::processPair (mid, block.getWritePointer (0), side, block.getWritePointer (1),
                                block.getArrayOfWritePointers() + 2, 2, hostBlock);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetLabel (std::to_string (factor) + "x");
    reportPerFrame (state, hostBlock);
}
BENCHMARK (driveStage)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16);

// The whole strip: 0 every section bypassed (the drive stage stays), 1 the EQ alone, 2 the
// compressor alone, 3 both (the peer settings, drive at 1x); 4 every section bypassed with the
// programme 12 dB down, where the drive stage at its minimum drive reduces to its linear part.
static void stereoStrip (benchmark::State& state)
{
    const auto configuration = static_cast<int> (state.range (0));
    StereoStrip strip;
    configurePeerSettings (strip, configuration == 1 || configuration == 3, configuration == 2 || configuration == 3);
    strip.prepare (sampleRate, hostBlock);

    auto input = makeProgramme (hostBlock);
    if (configuration == 4)
        input.applyGain (0.25f);
    juce::AudioBuffer<float> block (2, hostBlock);
    StereoStrip::Levels levels;

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        strip.process (block.getArrayOfWritePointers(), 2, hostBlock, false, levels);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const char* const labels[] = { "every section bypassed", "EQ alone", "compressor alone", "EQ and compressor",
                                   "every section bypassed, quiet" };
    state.SetLabel (labels[configuration]);
    reportPerFrame (state, hostBlock);
}
BENCHMARK (stereoStrip)->DenseRange (0, 4);
