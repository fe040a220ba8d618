#include "BenchmarkSupport.h"

#include "dsp/Compressor.h"
#include "dsp/EqBandDesign.h"
#include "dsp/EqBandDisplay.h"
#include "dsp/Saturator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

using namespace BenchmarkSupport;

namespace
{
juce::AudioBuffer<float> makeStereoBlock()
{
    juce::AudioBuffer<float> block (2, blockSize);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            block.setSample (channel, i, testSignal (i + 977 * channel));

    return block;
}
} // namespace

// One channel's four default bands, all active, run sample by sample as the signal chain does.
static void eqFourBands (benchmark::State& state)
{
    const auto defaults = EqBands::makeDefaultBands();
    std::array<juce::IIRFilter, EqBands::bandsPerChannel> filters;

    for (size_t band = 0; band < filters.size(); ++band)
        filters[band].setCoefficients (EqBandDesign::makeAudioCoefficients (
            defaults[band].type, defaults[band].frequency, defaults[band].q, 6.0f, sampleRate));

    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block (1, blockSize);

    for (auto _ : state)
    {
        block.copyFrom (0, 0, input, 0, 0, blockSize);
        auto* samples = block.getWritePointer (0);

        for (int i = 0; i < blockSize; ++i)
        {
            float sample = samples[i];

            for (auto& filter : filters)
                sample = filter.processSingleSampleRaw (sample);

            samples[i] = sample;
        }

        benchmark::DoNotOptimize (samples);
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerSample (state, blockSize);
}
BENCHMARK (eqFourBands);

// One compressor working hard (soft knee, makeup and mix handed in per sample, as the chain does).
static void compressor (benchmark::State& state)
{
    Compressor compressor;
    compressor.prepare (sampleRate, -30.0f, 4.0f, 10.0f, 100.0f, 6.0f, 2.0f, 0.8f);

    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block (1, blockSize);

    for (auto _ : state)
    {
        block.copyFrom (0, 0, input, 0, 0, blockSize);
        auto* samples = block.getWritePointer (0);

        for (int i = 0; i < blockSize; ++i)
        {
            compressor.setMakeupGain (2.0f);
            compressor.setMix (0.8f);
            compressor.processSample (samples[i]);
        }

        benchmark::DoNotOptimize (samples);
        benchmark::ClobberMemory();
    }

    reportNanosecondsPerSample (state, blockSize);
}
BENCHMARK (compressor);

// One saturator on one channel of a stereo block; the argument is the oversampling factor.
static void saturator (benchmark::State& state)
{
    const auto factor = static_cast<int> (state.range (0));
    Saturator saturator;
    saturator.prepare (blockSize, factor, sampleRate, 5.0f);

    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block (2, blockSize);

    for (auto _ : state)
    {
        block.makeCopyOf (input, true);
        saturator.process (block, 0);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    state.SetLabel (std::to_string (factor) + "x");
    reportNanosecondsPerSample (state, blockSize);
}
BENCHMARK (saturator)->Arg (1)->Arg (2)->Arg (4)->Arg (8)->Arg (16);
