#include "dsp/eq/LinearPhaseDesign.h"

#include <cmath>

void SectionCascades::Cascade::add (const Section& section) noexcept
{
    if (count < maximumSections)
        sections[(size_t)count++] = section;
}

double SectionCascades::Cascade::magnitudeAt (double hertz, double sampleRate) const noexcept
{
    auto magnitude = 1.0;
    for (int i = 0; i < count; ++i)
        magnitude *= sections[(size_t)i].magnitudeAt (hertz, sampleRate);
    return magnitude;
}

namespace LinearPhaseDesign
{
int filterLength (double sampleRate) noexcept
{
    return juce::nextPowerOfTwo ((int)std::ceil (sampleRate * minimumSeconds));
}

int partitionSize (double sampleRate) noexcept { return filterLength (sampleRate) / partitionsPerFilter; }

int latencyInSamples (double sampleRate) noexcept { return filterLength (sampleRate) / 2 + partitionSize (sampleRate); }
} // namespace LinearPhaseDesign

void LinearPhaseDesigner::prepare (double sampleRate)
{
    rate = sampleRate;
    length = LinearPhaseDesign::filterLength (sampleRate);
    gridSize = 2 * length;

    fft = std::make_unique<juce::dsp::FFT> (juce::roundToInt (std::log2 (gridSize)));
    spectrum.assign ((size_t)gridSize, {});
    impulse.assign ((size_t)gridSize, {});
    for (auto& grid : grids)
        grid.assign ((size_t)getNumGridPoints(), 1.0);
    for (auto& channelTaps : taps)
        channelTaps.assign ((size_t)length, 0.0f);

    // Taps 1 to length - 1, centred on length / 2.
    window.assign ((size_t)length - 1, 0.0f);
    juce::dsp::WindowingFunction<float>::fillWindowingTables (window.data(), window.size(),
                                                              juce::dsp::WindowingFunction<float>::kaiser, false,
                                                              (float)LinearPhaseDesign::kaiserBeta);
}

void LinearPhaseDesigner::design (const SectionCascades& cascades) noexcept
{
    design ([&] (double hertz) { return cascades.channels[0].magnitudeAt (hertz, rate); },
            [&] (double hertz) { return cascades.channels[1].magnitudeAt (hertz, rate); });
}

void LinearPhaseDesigner::designFromGrid() noexcept
{
    // Both channels' spectra are real and even, so their impulse responses are real and even: one
    // complex transform carries channel 0 in its real part and channel 1 in its imaginary part.
    const auto points = getNumGridPoints();
    for (int k = 0; k < points; ++k)
    {
        const juce::dsp::Complex<float> value ((float)grids[0][(size_t)k], (float)grids[1][(size_t)k]);
        spectrum[(size_t)k] = value;
        if (k > 0 && k < gridSize / 2)
            spectrum[(size_t)(gridSize - k)] = value;
    }

    fft->perform (spectrum.data(), impulse.data(), true);

    // Zero phase puts the response's centre at index 0 and its left half at the end of the
    // transform; shifted by half the filter, it becomes causal. Mirrored halves are averaged so
    // that the taps are exactly symmetric, whatever the transform's rounding.
    const auto centre = length / 2;
    for (int d = 0; d < centre; ++d)
    {
        const auto& right = impulse[(size_t)d];
        const auto& left = impulse[(size_t)((gridSize - d) % gridSize)];
        const auto w = window[(size_t)(centre - 1 + d)];
        const auto tap0 = 0.5f * (right.real() + left.real()) * w;
        const auto tap1 = 0.5f * (right.imag() + left.imag()) * w;
        taps[0][(size_t)(centre + d)] = taps[0][(size_t)(centre - d)] = tap0;
        taps[1][(size_t)(centre + d)] = taps[1][(size_t)(centre - d)] = tap1;
    }
    taps[0][0] = taps[1][0] = 0.0f;
}
