#include "dsp/eq/StereoEq.h"

void StereoEq::setCoefficients (int channel, int band, const BiquadDesign& design) noexcept
{
    auto& b = bands[(size_t)band];
    b.designs[channel] = design;
    const BiquadCoefficients<double> lanes[2] = { BiquadCoefficients<double>::fromDesign (b.designs[0]),
                                                  BiquadCoefficients<double>::fromDesign (b.designs[1]) };
    b.coefficients = inLanes<Pair> (lanes);
}

BiquadDesign StereoEq::getCoefficients (int channel, int band) const noexcept
{
    return bands[(size_t)band].designs[channel];
}

void StereoEq::reset() noexcept
{
    for (auto& band : bands)
        band.state = {};
    ranSinceSnap = false;
}

void StereoEq::snapDecayedStatesToZero() noexcept
{
    if (!ranSinceSnap)
        return;

    ranSinceSnap = false;
    for (auto& band : bands)
        snapDecayedState (band.state);
}

bool StereoEq::runsLane (const Band& band, size_t lane, bool wanted) const noexcept
{
    // An identity design (a peak or shelf at 0 dB) on a state at rest stays at rest and passes its
    // input exactly: it could not change a sample.
    const bool identity = band.designs[lane].isIdentity();
    const auto state = laneOf (band.state, lane);
    return wanted && !(identity && state.v1 == 0.0 && state.v2 == 0.0);
}

void StereoEq::add (Cascade& cascade, Band& band, const bool (&lanes)[2]) const noexcept
{
    const auto k = (size_t)cascade.count++;
    cascade.bands[k] = &band;
    cascade.lanes[k][0] = lanes[0];
    cascade.lanes[k][1] = lanes[1];

    if (lanes[0] && lanes[1])
    {
        cascade.coefficients[k] = band.coefficients;
        cascade.states[k] = band.state;
        return;
    }

    // The lane that does not run passes through an identity section at rest, and its own state
    // stays as it was.
    BiquadCoefficients<double> coefficients[2];
    BiquadState<double> states[2] = {};
    for (size_t lane = 0; lane < 2; ++lane)
    {
        coefficients[lane] = lanes[lane] ? BiquadCoefficients<double>::fromDesign (band.designs[lane])
                                         : BiquadCoefficients<double>::identity();
        if (lanes[lane])
            states[lane] = laneOf (band.state, lane);
    }
    cascade.coefficients[k] = inLanes<Pair> (coefficients);
    cascade.states[k] = inLanes<Pair> (states);
}

void StereoEq::keepStates (const Cascade& cascade) noexcept
{
    for (size_t k = 0; k < (size_t)cascade.count; ++k)
    {
        auto& band = *cascade.bands[k];
        const BiquadState<double> states[2] = {
            laneOf (cascade.lanes[k][0] ? cascade.states[k] : band.state, 0),
            laneOf (cascade.lanes[k][1] ? cascade.states[k] : band.state, 1),
        };
        band.state = inLanes<Pair> (states);
    }
}

// count sections in a row, their coefficients and states in registers for the whole block.
template <size_t count>
void StereoEq::run (Cascade& cascade, float* channel0, float* channel1, int numSamples) noexcept
{
    BiquadCoefficients<Pair> c[count];
    BiquadState<Pair> s[count];
    for (size_t k = 0; k < count; ++k)
    {
        c[k] = cascade.coefficients[k];
        s[k] = cascade.states[k];
    }

    // Without a channel 1 its lane reads and writes a scratch sample.
    float scratch = 0.0f;
    float* const lane1 = channel1 != nullptr ? channel1 : &scratch;
    const int step1 = channel1 != nullptr ? 1 : 0;

    for (int n = 0; n < numSamples; ++n)
    {
        auto x = Pair{ (double)channel0[n], (double)lane1[n * step1] };
        for (size_t k = 0; k < count; ++k)
            x = biquadStep (c[k], s[k], x);

        const auto y = SimdSupport::narrow (x);
        channel0[n] = SimdSupport::lane (y, 0);
        lane1[n * step1] = SimdSupport::lane (y, 1);
    }

    for (size_t k = 0; k < count; ++k)
        cascade.states[k] = s[k];
}

void StereoEq::process (float* channel0, float* channel1, int numSamples, const Running& running) noexcept
{
    // A band runs when either channel runs it, except where it could not change a sample.
    Cascade cascade;
    for (size_t b = 0; b < numBands; ++b)
    {
        const bool lanes[2] = { runsLane (bands[b], 0, running[0][b]),
                                runsLane (bands[b], 1, running[1][b] && channel1 != nullptr) };
        if (lanes[0] || lanes[1])
            add (cascade, bands[b], lanes);
    }

    ranSinceSnap = ranSinceSnap || cascade.count > 0;

    switch (cascade.count)
    {
        case 1:
            run<1> (cascade, channel0, channel1, numSamples);
            break;
        case 2:
            run<2> (cascade, channel0, channel1, numSamples);
            break;
        case 3:
            run<3> (cascade, channel0, channel1, numSamples);
            break;
        case 4:
            run<4> (cascade, channel0, channel1, numSamples);
            break;
        default:
            return;
    }

    keepStates (cascade);
}
