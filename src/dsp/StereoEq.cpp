#include "dsp/StereoEq.h"

#include "dsp/SimdSupport.h"

namespace
{
using Pair = juce::dsp::SIMDRegister<double>;

bool isIdentity (const Pair (&c)[5], size_t lane) noexcept
{
    return c[0].get (lane) == 1.0 && c[1].get (lane) == c[3].get (lane) && c[2].get (lane) == c[4].get (lane);
}
} // namespace

void StereoEq::setCoefficients (int channel, int band, const juce::IIRCoefficients& design) noexcept
{
    auto& section = bands[(size_t)band];
    for (size_t i = 0; i < 5; ++i)
        section.c[i].set ((size_t)channel, (double)design.coefficients[i]);
}

juce::IIRCoefficients StereoEq::getCoefficients (int channel, int band) const noexcept
{
    juce::IIRCoefficients design;
    for (size_t i = 0; i < 5; ++i)
        design.coefficients[i] = (float)bands[(size_t)band].c[i].get ((size_t)channel);
    return design;
}

void StereoEq::reset() noexcept
{
    for (auto& section : bands)
        section.v1 = section.v2 = Pair::expand (0.0);
    ranSinceSnap = false;
}

// count sections in a row with their states in registers for the whole block.
template <size_t count>
void StereoEq::run (Section* const* sections, float* channel0, float* channel1, int numSamples) noexcept
{
    Pair c[count][5], v1[count], v2[count];
    for (size_t k = 0; k < count; ++k)
    {
        for (size_t i = 0; i < 5; ++i)
            c[k][i] = sections[k]->c[i];
        v1[k] = sections[k]->v1;
        v2[k] = sections[k]->v2;
    }

    // Without a channel 1 its lane reads and writes a scratch sample.
    float scratch = 0.0f;
    float* const lane1 = channel1 != nullptr ? channel1 : &scratch;
    const int step1 = channel1 != nullptr ? 1 : 0;

    for (int n = 0; n < numSamples; ++n)
    {
        auto x = SimdSupport::widen (SimdSupport::loadPair (channel0 + n, lane1 + n * step1, 0));

        for (size_t k = 0; k < count; ++k)
        {
            const auto out = c[k][0] * x + v1[k];
            // The state's own term first: the loop-carried path is one multiply and two additions.
            v1[k] = (c[k][1] * x + v2[k]) - c[k][3] * out;
            v2[k] = c[k][2] * x - c[k][4] * out;
            x = out;
        }

        SimdSupport::storePair (SimdSupport::narrow (x), channel0 + n, lane1 + n * step1, 0);
    }

    for (size_t k = 0; k < count; ++k)
    {
        sections[k]->v1 = v1[k];
        sections[k]->v2 = v2[k];
    }
}

void StereoEq::snapDecayedStatesToZero() noexcept
{
    if (!ranSinceSnap)
        return;

    ranSinceSnap = false;
    const auto above = Pair::expand (1.0e-8), below = Pair::expand (-1.0e-8);
    for (auto& section : bands)
    {
        section.v1 = section.v1 & (Pair::lessThan (section.v1, below) | Pair::greaterThan (section.v1, above));
        section.v2 = section.v2 & (Pair::lessThan (section.v2, below) | Pair::greaterThan (section.v2, above));
    }
}

void StereoEq::process (float* channel0, float* channel1, int numSamples, const Running& running) noexcept
{
    // A band runs when either channel runs it, except where it could not change a sample: an
    // identity design (a peak or shelf at 0 dB) on a state at rest stays at rest and passes its
    // input exactly. Where only one channel runs a band, the other passes through a stand-in
    // identity section at rest, and its own state stays as it was.
    Section* sections[numBands] = {};
    Section standIns[numBands];
    int standInOf[numBands] = {};       // per section run: the band whose stand-in it is, or -1
    bool runsSecondLane[numBands] = {}; // per band with a stand-in: which lane it runs
    int count = 0;

    for (size_t band = 0; band < numBands; ++band)
    {
        auto& section = bands[band];
        bool lanesRun[2] = {};

        for (size_t lane = 0; lane < 2; ++lane)
        {
            const bool wanted = running[lane][band] && (lane == 0 || channel1 != nullptr);
            const bool atRest = section.v1.get (lane) == 0.0 && section.v2.get (lane) == 0.0;
            lanesRun[lane] = wanted && !(atRest && isIdentity (section.c, lane));
        }

        if (lanesRun[0] && lanesRun[1])
        {
            standInOf[count] = -1;
            sections[count++] = &section;
        }
        else if (lanesRun[0] || lanesRun[1])
        {
            auto& standIn = standIns[band];
            standIn = section;
            runsSecondLane[band] = !lanesRun[0];
            const size_t idle = runsSecondLane[band] ? 0 : 1;
            const double identity[5] = { 1.0, 0.0, 0.0, 0.0, 0.0 };
            for (size_t i = 0; i < 5; ++i)
                standIn.c[i].set (idle, identity[i]);
            standIn.v1.set (idle, 0.0);
            standIn.v2.set (idle, 0.0);
            standInOf[count] = (int)band;
            sections[count++] = &standIn;
        }
    }

    ranSinceSnap = ranSinceSnap || count > 0;

    switch (count)
    {
        case 1:
            run<1> (sections, channel0, channel1, numSamples);
            break;
        case 2:
            run<2> (sections, channel0, channel1, numSamples);
            break;
        case 3:
            run<3> (sections, channel0, channel1, numSamples);
            break;
        case 4:
            run<4> (sections, channel0, channel1, numSamples);
            break;
        default:
            return;
    }

    for (int k = 0; k < count; ++k)
    {
        if (standInOf[k] < 0)
            continue;

        const auto band = (size_t)standInOf[k];
        const size_t lane = runsSecondLane[band] ? 1 : 0;
        bands[band].v1.set (lane, standIns[band].v1.get (lane));
        bands[band].v2.set (lane, standIns[band].v2.get (lane));
    }
}
