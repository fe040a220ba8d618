#pragma once

#include "dsp/core/BiquadKernel.h"

#include <array>

// The four-band equalisers of both processing channels, run together: each band's two channels are
// the two lanes of one double-precision register, so the pair costs what one channel costs. Every
// band is a second-order section run by the biquad kernel in double precision, its coefficients
// and its state: a low band at a high rate needs both (float coefficients move its poles, float
// states add rounding noise the poles amplify).
class StereoEq
{
public:
    static constexpr int numBands = 4;

    // Any design, including while the band runs; its state is kept.
    void setCoefficients (int channel, int band, const BiquadDesign& design) noexcept;
    BiquadDesign getCoefficients (int channel, int band) const noexcept;
    void reset() noexcept;

    // The bands each channel runs: a band not running passes its channel through and keeps its
    // state as it was.
    using Running = std::array<std::array<bool, numBands>, 2>;

    // In place. channel1 may be null (a mono bus), when channel 1 runs nothing.
    void process (float* channel0, float* channel1, int numSamples, const Running& running) noexcept;

    // States that have decayed below 1e-15 become exactly 0 (the biquad kernel's snap), so a band
    // left in silence comes to rest (and an identity band at rest is skipped). The caller does this
    // at fixed points of the signal, not at the ends of blocks, so that the output does not depend
    // on how the signal is cut into blocks. Every band's states are snapped if any band ran since
    // the last snap; otherwise nothing has moved and nothing is done.
    void snapDecayedStatesToZero() noexcept;

private:
    using Pair = SimdSupport::Doubles2;
    static_assert (Pair::size == 2, "one lane per channel");

    struct Band
    {
        BiquadDesign designs[2];
        BiquadCoefficients<Pair> coefficients = BiquadCoefficients<Pair>::identity();
        BiquadState<Pair> state;
    };

    // The sections one call runs, in band order, and what becomes of their states.
    struct Cascade
    {
        BiquadCoefficients<Pair> coefficients[numBands];
        BiquadState<Pair> states[numBands];
        Band* bands[numBands];
        bool lanes[numBands][2];
        int count = 0;
    };

    bool runsLane (const Band&, size_t lane, bool wanted) const noexcept;
    void add (Cascade&, Band&, const bool (&lanes)[2]) const noexcept;
    static void keepStates (const Cascade&) noexcept;

    template <size_t count>
    static void run (Cascade&, float* channel0, float* channel1, int numSamples) noexcept;

    std::array<Band, numBands> bands{};
    bool ranSinceSnap = false;
};
