/*
 * A second-order high pass on what a compressor's detector hears, with its state held in double.
 * Any thread may request a corner through an atomic, and the audio thread calls takeUpCutoff
 * before each stretch; that call either redesigns the coefficients or, when the filter is switched
 * off, clears the state. process and processPair run direct form II transposed in runs that end at
 * fixed sample counts, where a nearly decayed state is snapped to zero, so the output never
 * depends on how the signal was split into calls. prepare must come first: it sets the rate and
 * forces a redesign.
 */
#include "dsp/DetectorHighPass.h"

#include "dsp/SimdSupport.h"

#include <algorithm>
#include <cmath>

// A bilinear design prewarped with tan; the numerator 1, -2, 1 puts a double zero at DC. Clamping
// the corner to 0.49 of the rate keeps tan finite: at a quarter of the rate, k is exactly 1.
DetectorHighPass::Coefficients DetectorHighPass::design (double cutoffHz, double sampleRate) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double q = 0.70710678118654752440; // Butterworth: no peak at the corner

    const auto corner = std::min (cutoffHz, sampleRate * 0.49);
    const auto k = std::tan (pi * corner / sampleRate);
    const auto kk = k * k;
    const auto norm = 1.0 / (1.0 + k / q + kk);

    Coefficients design;
    design.b0 = norm;
    design.b1 = -2.0 * norm;
    design.b2 = norm;
    design.a1 = 2.0 * (kk - 1.0) * norm;
    design.a2 = (1.0 - k / q + kk) * norm;
    return design;
}

void DetectorHighPass::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Designed afresh for the new rate at the next take-up.
    cutoffInUse = offHz;
    reset();
}

void DetectorHighPass::reset() noexcept
{
    v1 = v2 = 0.0;
    samplesToSnap = snapInterval;
}

bool DetectorHighPass::takeUpCutoff() noexcept
{
    const auto requested = requestedHz.load (std::memory_order_relaxed);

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

float DetectorHighPass::processSample (float input) noexcept
{
    float output = 0.0f;
    process (&input, &output, 1);
    return output;
}

void DetectorHighPass::process (const float* input, float* output, int numSamples) noexcept
{
    // Direct form II transposed, in runs that end at the snaps.
    for (int i = 0; i < numSamples;)
    {
        // A run never passes the next snap, so samplesToSnap reaches exactly 0 and never goes
        // below it.
        const auto run = std::min (samplesToSnap, numSamples - i);
        const auto end = i + run;
        auto s1 = v1, s2 = v2;

        for (; i < end; ++i)
        {
            const auto in = (double)input[i];
            const auto out = c.b0 * in + s1;
            s1 = c.b1 * in - c.a1 * out + s2;
            s2 = c.b2 * in - c.a2 * out;
            output[i] = (float)out;
        }

        v1 = s1;
        v2 = s2;
        countTowardsSnap (run);
    }
}

void DetectorHighPass::processPair (DetectorHighPass& first, const float* input0, float* output0,
                                    DetectorHighPass& second, const float* input1, float* output1,
                                    int numSamples) noexcept
{
#if MOXDUOVEX_SSE_REGISTERS
    // Lane 0 is the first filter, lane 1 the second; the same steps in the same order as process,
    // so each lane rounds as its own filter would. Runs end where either filter snaps.
    const auto lanes = [] (double forFirst, double forSecond) { return _mm_setr_pd (forFirst, forSecond); };
    const auto b0 = lanes (first.c.b0, second.c.b0), b1 = lanes (first.c.b1, second.c.b1),
               b2 = lanes (first.c.b2, second.c.b2), a1 = lanes (first.c.a1, second.c.a1),
               a2 = lanes (first.c.a2, second.c.a2);

    for (int i = 0; i < numSamples;)
    {
        // Both counters drop by the same run, so each one still reaches 0 exactly at its own snap.
        const auto run = std::min ({ first.samplesToSnap, second.samplesToSnap, numSamples - i });
        const auto end = i + run;
        auto s1 = lanes (first.v1, second.v1), s2 = lanes (first.v2, second.v2);

        for (; i < end; ++i)
        {
            const auto in = lanes ((double)input0[i], (double)input1[i]);
            const auto out = _mm_add_pd (_mm_mul_pd (b0, in), s1);
            s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, in), _mm_mul_pd (a1, out)), s2);
            s2 = _mm_sub_pd (_mm_mul_pd (b2, in), _mm_mul_pd (a2, out));
            const auto narrowed = _mm_cvtpd_ps (out);
            _mm_store_ss (output0 + i, narrowed);
            _mm_store_ss (output1 + i, _mm_shuffle_ps (narrowed, narrowed, _MM_SHUFFLE (1, 1, 1, 1)));
        }

        _mm_storel_pd (&first.v1, s1);
        _mm_storeh_pd (&second.v1, s1);
        _mm_storel_pd (&first.v2, s2);
        _mm_storeh_pd (&second.v2, s2);
        first.countTowardsSnap (run);
        second.countTowardsSnap (run);
    }
#else
    first.process (input0, output0, numSamples);
    second.process (input1, output1, numSamples);
#endif
}

void DetectorHighPass::countTowardsSnap (int run) noexcept
{
    samplesToSnap -= run;

    if (samplesToSnap == 0)
    {
        snapDecayedState();
        samplesToSnap = snapInterval;
    }
}

void DetectorHighPass::snapDecayedState() noexcept
{
    // Values this small are what a decaying tail leaves behind; clearing them keeps the state out
    // of the denormal range.
    constexpr double decayed = 1.0e-8;
    if (std::abs (v1) < decayed)
        v1 = 0.0;
    if (std::abs (v2) < decayed)
        v2 = 0.0;
}
