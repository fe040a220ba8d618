#include "BenchmarkSupport.h"

#include "plugin/MoxduovexAudioProcessor.h"

#include <ctime>

using namespace BenchmarkSupport;

namespace
{
enum Strip
{
    allNeutral,
    busyWithoutOversampling,
    busyAt16x,
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1.0e-9;
}

void setRaw (MoxduovexAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Busy: every band of both channels shaping (not bypassed, not at 0 dB), both compressors working
// with a soft knee, and drive on both channels.
void configure (MoxduovexAudioProcessor& processor, Strip strip)
{
    if (strip == allNeutral)
        return;

    float gain = 4.0f;
    for (const auto& band : processor.eqBandDisplays)
    {
        setRaw (processor, "param" + band.name + "Gain", gain);
        gain = -gain;
    }

    for (const juce::String channel : { "Mid", "Side" })
    {
        const auto prefix = "param" + channel + "Compressor";
        setRaw (processor, prefix + "Threshold", 20.0f);
        setRaw (processor, prefix + "Ratio", 4.0f);
        setRaw (processor, prefix + "Attack", 5.0f);
        setRaw (processor, prefix + "Release", 80.0f);
        setRaw (processor, prefix + "Knee", 6.0f);
        setRaw (processor, prefix + "Makeup", 3.0f);
        setRaw (processor, "param" + channel + "Drive", 5.0f);
    }

    setRaw (processor, "paramOversampling", strip == busyAt16x ? 4.0f : 0.0f);
}
} // namespace

// The whole processBlock, stereo at 48 kHz. "realtime_factor" is seconds of audio processed per
// second of this thread's CPU time (the analyser threads run beside it and are not counted).
static void processorBlock (benchmark::State& state)
{
    const auto strip = static_cast<Strip> (state.range (0));
    MoxduovexAudioProcessor processor;
    configure (processor, strip);
    processor.prepareToPlay (sampleRate, hostBlock);

    juce::AudioBuffer<float> input (2, hostBlock);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < hostBlock; ++i)
            input.setSample (channel, i, testSignal (i + 977 * channel));

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, input, channel, 0, hostBlock);

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const char* const labels[] = { "all neutral", "4 bands, compressor, drive, 1x", "4 bands, compressor, drive, 16x" };
    state.SetLabel (labels[strip]);
    state.counters["realtime_factor"] =
        benchmark::Counter (hostBlock / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (processorBlock)->Arg (allNeutral)->Arg (busyWithoutOversampling)->Arg (busyAt16x);

// Silence must cost no more than signal: decaying filter, compressor and oversampler states would
// otherwise fall into the slow denormal range after a burst. Each iteration plays one block of
// signal and then 200 ms of digital silence through a busy strip; "silence_to_signal" is the cost
// of a silent block over that of a signal block (1 means no slow-down).
static void processorSilenceAfterBurst (benchmark::State& state)
{
    const auto strip = static_cast<Strip> (state.range (0));
    MoxduovexAudioProcessor processor;
    configure (processor, strip);
    processor.prepareToPlay (sampleRate, hostBlock);

    juce::AudioBuffer<float> buffer (2, hostBlock);
    juce::MidiBuffer midi;
    const int silentBlocks = (int)(0.2 * sampleRate) / hostBlock;
    double signalSeconds = 0.0, silenceSeconds = 0.0;
    juce::int64 signalBlocks = 0, silenceBlocks = 0;

    for (auto _ : state)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < hostBlock; ++i)
                buffer.setSample (channel, i, testSignal (i + 977 * channel));

        auto start = threadCpuSeconds();
        processor.processBlock (buffer, midi);
        signalSeconds += threadCpuSeconds() - start;
        ++signalBlocks;

        for (int block = 0; block < silentBlocks; ++block)
        {
            buffer.clear();
            start = threadCpuSeconds();
            processor.processBlock (buffer, midi);
            silenceSeconds += threadCpuSeconds() - start;
            ++silenceBlocks;
        }

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetLabel (strip == busyAt16x ? "busy strip, 16x" : "busy strip, 1x");
    state.counters["silence_to_signal"] = (silenceSeconds / (double)std::max<juce::int64> (1, silenceBlocks)) /
                                          (signalSeconds / (double)std::max<juce::int64> (1, signalBlocks));
}
BENCHMARK (processorSilenceAfterBurst)->Arg (busyWithoutOversampling)->Arg (busyAt16x);
