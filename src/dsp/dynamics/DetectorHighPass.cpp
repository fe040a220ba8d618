/*
 * Designs and runs the detector's high pass. takeUpCutoff turns the requested corner into
 * coefficients on the audio thread. process and processPair then filter in runs bounded by the
 * snap countdown, so each filter's decayed state is snapped after exactly snapInterval filtered
 * samples, whichever entry point ran it.
 */
#include "dsp/dynamics/DetectorHighPass.h"

#include <algorithm>

DetectorHighPass::Coefficients DetectorHighPass::design (double cutoffHz, double sampleRate) noexcept
{
    constexpr double q = 0.70710678118654752440; // Butterworth: no peak at the corner

    return Coefficients::fromDesign (
        BiquadDesign::highPass (sampleRate, BiquadDesign::limitBelowNyquist (cutoffHz, sampleRate), q));
}

void DetectorHighPass::prepare (double newSampleRate) noexcept
{
    // Setting cutoffInUse to offHz makes any requested corner that is on differ from it, so the
    // next takeUpCutoff designs for the new rate.
    sampleRate = newSampleRate;
    // Designed afresh for the new rate at the next take-up.
    cutoffInUse = offHz;
    reset();
}

void DetectorHighPass::reset() noexcept
{
    state = {};
    samplesToSnap = snapInterval;
}

bool DetectorHighPass::takeUpCutoff() noexcept
{
    const auto requested = requestedHz;

    // An unchanged request costs nothing. Moving from one corner to another keeps the state and
    // only swaps coefficients, while moving to off empties it. A request above maximumHz is
    // designed at maximumHz but stored as asked, so it is not redesigned on every call.
    if (requested != cutoffInUse)
    {
        if (isOff (requested))
            reset();
        else
            c = design ((double)std::min (requested, maximumHz), sampleRate);

        cutoffInUse = requested;
    }

    return !isOff (cutoffInUse);
}

void DetectorHighPass::process (const float* input, float* output, int numSamples) noexcept
{
    // In runs that end at the snaps.
    for (int i = 0; i < numSamples;)
    {
        // A run never exceeds samplesToSnap, so countTowardsSnap lands on exactly 0. For example,
        // with 10 samples left before a snap and 100 to filter, the runs are 10, 64 and 26.
        const auto run = std::min (samplesToSnap, numSamples - i);
        for (const auto end = i + run; i < end; ++i)
            output[i] = (float)biquadStep (c, state, (double)input[i]);

        countTowardsSnap (run);
    }
}

void DetectorHighPass::processPair (DetectorHighPass& first, const float* input0, float* output0,
                                    DetectorHighPass& second, const float* input1, float* output1,
                                    int numSamples) noexcept
{
    // Lane 0 is the first filter, lane 1 the second, on the step process takes. Runs end where
    // either filter snaps.
    using Lanes = SimdSupport::Doubles2;
    // The coefficients stay fixed for the whole call, so they are packed once; the states are
    // repacked each run because a snap may change them between runs.
    const Coefficients sections[2] = { first.c, second.c };
    const auto coefficients = inLanes<Lanes> (sections);

    for (int i = 0; i < numSamples;)
    {
        // Bounding by both countdowns keeps each filter's snaps where its own process would put
        // them.
        const auto run = std::min ({ first.samplesToSnap, second.samplesToSnap, numSamples - i });
        const BiquadState<double> states[2] = { first.state, second.state };
        auto lanes = inLanes<Lanes> (states);

        for (const auto end = i + run; i < end; ++i)
        {
            const double in[2] = { (double)input0[i], (double)input1[i] };
            const auto out = biquadStep (coefficients, lanes, SimdSupport::load<Lanes> (in));
            output0[i] = (float)SimdSupport::lane (out, 0);
            output1[i] = (float)SimdSupport::lane (out, 1);
        }

        first.state = laneOf (lanes, 0);
        second.state = laneOf (lanes, 1);
        first.countTowardsSnap (run);
        second.countTowardsSnap (run);
    }
}

void DetectorHighPass::countTowardsSnap (int run) noexcept
{
    samplesToSnap -= run;

    if (samplesToSnap == 0)
    {
        snapDecayedState (state);
        samplesToSnap = snapInterval;
    }
}
