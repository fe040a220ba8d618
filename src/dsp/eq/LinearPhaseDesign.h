#pragma once

#include "dsp/core/BiquadDesign.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>
#include <vector>

// The magnitude response a linear-phase filter is to follow, as data that can cross threads: each
// channel's cascade of second-order sections (b0, b1, b2, a1, a2, already divided by a0), in double.
// Any design of a band gives one; the phase of the sections plays no part.
struct SectionCascades
{
    static constexpr int maximumSections = 8;

    using Section = BiquadDesign;

    struct Cascade
    {
        std::array<Section, maximumSections> sections{};
        int count = 0;

        // Sections past the maximum are left out.
        void add (const Section& section) noexcept;
        double magnitudeAt (double hertz, double sampleRate) const noexcept;
    };

    std::array<Cascade, 2> channels{};
};

namespace LinearPhaseDesign
{
// The filter spans at least this long, whatever the rate, so that it resolves the same detail in
// hertz: a 40 Hz band of Q 4 at +/-12 dB rings for about 0.3 s (its poles' Q is 8), and a filter
// shorter than twice that cannot hold its peak within 0.1 dB. 0.65 s gives 32768 taps at 44.1 and
// 48 kHz, 65536 at 88.2 and 96 kHz, 131072 at 176.4 and 192 kHz: 1.5 or 1.3 Hz between the points
// of the design grid at every rate.
inline constexpr double minimumSeconds = 0.65;

// The convolution runs the filter in this many uniform partitions: fewer, longer partitions cost
// less per sample (fewer spectra to multiply) but add their length to the latency; a sixteenth of
// the filter adds 43 ms at every rate, an eighth of what the filter itself needs.
inline constexpr int partitionsPerFilter = 16;

// The window's Kaiser beta. The error of a windowed design is the target smoothed by the window's
// main lobe; the lobe must be as narrow as the filter allows for a resonant low band to keep its
// peak, so the window is nearly rectangular. Beta 1 still tapers the ends to 0.79, which lowers
// the ripple of what a band narrower than the resolution leaves beyond the filter's ends.
inline constexpr double kaiserBeta = 1.0;

// The filter's length in samples, a power of two: the FFT grid of the design is twice as fine.
// Taps 1 to length - 1 are the filter, symmetric about tap length / 2; tap 0 is 0.
int filterLength (double sampleRate) noexcept;
int partitionSize (double sampleRate) noexcept;
// How late the filtered signal comes out: the filter's centre tap plus one partition of buffering.
int latencyInSamples (double sampleRate) noexcept;
} // namespace LinearPhaseDesign

// Turns a magnitude response into the taps of a linear-phase filter: the magnitude sampled on an
// FFT grid of twice the filter's length, with zero phase, transformed back to an impulse response
// centred on the filter's middle tap and windowed to the filter's length. Both channels at once.
// Not for the audio thread while preparing; designing allocates nothing.
class LinearPhaseDesigner
{
public:
    void prepare (double sampleRate);

    int getFilterLength() const noexcept { return length; }
    // The magnitudes a design follows, at 0, spacing, 2 x spacing ... half the sample rate.
    int getNumGridPoints() const noexcept { return gridSize / 2 + 1; }
    double getGridSpacingHz() const noexcept { return rate / gridSize; }
    double* getGrid (int channel) noexcept { return grids[(size_t)channel].data(); }

    // magnitudeAt0 and magnitudeAt1: callables giving each channel's magnitude at a frequency in Hz.
    template <typename Magnitude0, typename Magnitude1>
    void design (Magnitude0&& magnitudeAt0, Magnitude1&& magnitudeAt1) noexcept
    {
        const auto spacing = getGridSpacingHz();
        for (int k = 0; k < getNumGridPoints(); ++k)
        {
            grids[0][(size_t)k] = magnitudeAt0 ((double)k * spacing);
            grids[1][(size_t)k] = magnitudeAt1 ((double)k * spacing);
        }
        designFromGrid();
    }

    void design (const SectionCascades& cascades) noexcept;

    // From the magnitudes already in the grids.
    void designFromGrid() noexcept;

    const float* getTaps (int channel) const noexcept { return taps[(size_t)channel].data(); }

private:
    double rate = 0.0;
    int length = 0;
    int gridSize = 0;
    std::unique_ptr<juce::dsp::FFT> fft;
    std::vector<juce::dsp::Complex<float>> spectrum, impulse;
    std::array<std::vector<double>, 2> grids;
    std::array<std::vector<float>, 2> taps;
    std::vector<float> window;
};
