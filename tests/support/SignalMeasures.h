#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <complex>

// Measures of processed audio shared by the unit tests and the tests of the built bundles.
namespace TestSupport
{
// Amplitude of one frequency in a stretch of samples (single-bin DFT).
inline double amplitudeAt (const float* samples, int numSamples, double frequency, double rate)
{
    std::complex<double> sum;
    const auto omega = juce::MathConstants<double>::twoPi * frequency / rate;

    for (int i = 0; i < numSamples; ++i)
        sum += (double)samples[i] * std::polar (1.0, -omega * i);

    return 2.0 * std::abs (sum) / numSamples;
}

// The latency, in whole samples, of saturatorsInSeries drive stages oversampled by 2^stages: the
// framework's half-band IIR oversampler's fractional latency for each, the sum rounded once.
// 0 without oversampling.
inline int oversamplingLatency (int stages, int saturatorsInSeries)
{
    if (stages <= 0)
        return 0;

    juce::dsp::Oversampling<float> oversampler (2, (size_t)stages,
                                                juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, false);
    oversampler.initProcessing (512);
    return juce::roundToInt ((float)saturatorsInSeries * oversampler.getLatencyInSamples());
}
} // namespace TestSupport
