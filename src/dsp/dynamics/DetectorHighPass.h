#pragma once

#include "dsp/core/BiquadKernel.h"

#include <cstdint>

// What the compressor's detector hears, high-passed: a second-order Butterworth high pass (12 dB
// per octave), so that heavy low end no longer drives the gain reduction. The audio itself never
// goes through it. At its lowest setting it is off and the detector hears its input untouched.
//
// The state is double precision: with the corner this close to 0 Hz the poles sit next to z = 1,
// where single-precision rounding turns into noise. States that decay below 1e-15 are set to
// exactly 0 every snapInterval filtered samples, counted from the last reset, so a filter left in silence
// comes to rest at the same samples however the signal is cut into blocks.
class DetectorHighPass
{
public:
    // The parameter's range; its lowest value means off.
    static constexpr float offHz = 20.0f;
    static constexpr float maximumHz = 500.0f;
    static constexpr int snapInterval = 64;

    static bool isOff (float cutoffHz) noexcept { return !(cutoffHz > offHz); }

    using Coefficients = BiquadCoefficients<double>;

    // The bilinear transform of the analogue Butterworth high pass, its corner prewarped; corners at
    // or above half the sample rate are held just below it.
    static Coefficients design (double cutoffHz, double sampleRate) noexcept;

    // Not concurrent with processing. Empties the state; the cutoff is kept.
    void prepare (double newSampleRate) noexcept;

    // Not concurrent with processing; taken up at the next takeUpCutoff.
    void setCutoffHz (float cutoffHz) noexcept { requestedHz = cutoffHz; }
    float getCutoffHz() const noexcept { return requestedHz; }

    // Audio thread: takes up a cutoff set since the last call and says whether the filter is on.
    // Turning it off empties the state, so turning it on again starts from rest.
    bool takeUpCutoff() noexcept;

    // Audio thread: filters numSamples samples from input into output (which may be the input).
    void process (const float* input, float* output, int numSamples) noexcept;

    // Audio thread: two filters side by side, both channels in the lanes of one register, on the
    // same step; each comes out exactly as its own process gives it.
    static void processPair (DetectorHighPass& first, const float* input0, float* output0, DetectorHighPass& second,
                             const float* input1, float* output1, int numSamples) noexcept;

    void reset() noexcept;

private:
    // Counts a run of filtered samples towards the next snap, and snaps when it is due.
    void countTowardsSnap (int run) noexcept;

    float requestedHz = offHz;
    float cutoffInUse = offHz;
    double sampleRate = 44100.0;
    Coefficients c = Coefficients::identity();
    BiquadState<double> state;
    int samplesToSnap = snapInterval;
};
