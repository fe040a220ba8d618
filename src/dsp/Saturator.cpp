#include "dsp/Saturator.h"

#include "dsp/EqBandDesign.h"
#include "dsp/SimdSupport.h"

#include <cmath>
#include <cstring>

namespace
{
// The emphasis pair lifts the top end into the shaper and takes it back out afterwards, so the
// highs saturate earlier; where the shaper is linear the two shelves cancel. Below 21.43 kHz the
// shelves are designed just below half the sample rate, as the EQ's bands are: above it their
// poles would leave the unit circle and the stage would blow up.
constexpr float emphasisFrequency = 10500.0f;
constexpr double emphasisQ = 0.5;
constexpr float emphasisGainDb = 13.2f;

constexpr double lowShelfFrequency = 20.0;
constexpr double lowShelfQ = 0.65;
constexpr float lowShelfGain = 0.398107f; // -8 dB

constexpr int maximumFactor = 16;

// The shaper's level compensation at a drive, 1 - c.
float levelCompensation (float drive) noexcept { return 1.0f - juce::jmin (0.66f, drive / 5.0f * 0.66f); }

// What an impulse response of a section amounts to: the sum of its magnitudes (how far it can
// lift a peak) and after how many samples what is left of it sums to less than 1e-9.
struct ResponseFigures
{
    double sum = 0.0;
    int length = 0;
};

ResponseFigures measureResponse (const SinglePrecisionBiquad& section)
{
    constexpr int span = 4096;
    std::vector<double> magnitudes ((size_t)span);
    double v1 = 0.0, v2 = 0.0;
    for (size_t i = 0; i < magnitudes.size(); ++i)
    {
        const double x = i == 0 ? 1.0 : 0.0;
        const double y = section.c[0] * x + v1;
        v1 = section.c[1] * x - section.c[3] * y + v2;
        v2 = section.c[2] * x - section.c[4] * y;
        magnitudes[i] = std::abs (y);
    }

    ResponseFigures figures;
    double tail = 0.0;
    figures.length = span;
    for (int i = span - 1; i >= 0 && tail + magnitudes[(size_t)i] < 1.0e-9; --i)
    {
        tail += magnitudes[(size_t)i];
        figures.length = i;
    }
    for (const auto magnitude : magnitudes)
        figures.sum += magnitude;
    return figures;
}

// The fixed low shelves of two saturators in the lanes of one double register. The states are
// updated from the old first state rather than from the output (the output's own terms folded
// into the input's coefficients), so the loop carries a multiply and an add from sample to sample
// instead of an add, a multiply and an add.
class LowShelfPair
{
public:
    using Pair = SimdSupport::Pair;

    LowShelfPair (const DoublePrecisionBiquad& first, const DoublePrecisionBiquad& second) noexcept
    {
        for (int i = 0; i < 5; ++i)
            c[i] = pairOf (first.c[i], second.c[i]);
        k1 = c[1] - c[3] * c[0];
        k2 = c[2] - c[4] * c[0];
        v1 = pairOf (first.v1, second.v1);
        v2 = pairOf (first.v2, second.v2);
    }

    Pair step (Pair in) noexcept
    {
        const auto out = c[0] * in + v1;
        const auto nextV1 = (k1 * in + v2) - c[3] * v1;
        v2 = k2 * in - c[4] * v1;
        v1 = nextV1;
        return out;
    }

    // The states back into the sections.
    void storeStates (DoublePrecisionBiquad& first, DoublePrecisionBiquad& second) const noexcept
    {
        DoublePrecisionBiquad* const sections[2] = { &first, &second };
        for (size_t lane = 0; lane < 2; ++lane)
        {
            sections[lane]->v1 = v1.get (lane);
            sections[lane]->v2 = v2.get (lane);
        }
    }

private:
    static Pair pairOf (double a, double b) noexcept
    {
        alignas (sizeof (Pair)) double lanes[Pair::size()] = { a, b };
        return Pair::fromRawArray (lanes);
    }

    Pair c[5], k1, k2, v1, v2;
};

// The numerator and denominator of juce::dsp::FastMathApproximations::tanh, lane by lane, for
// arguments already limited to the shaper's range.
struct TanhTerms
{
    SimdSupport::Lanes numerator, denominator;
};

TanhTerms tanhTerms (SimdSupport::Lanes u) noexcept
{
    using SimdSupport::Lanes;
    const auto u2 = u * u;
    return { u * (Lanes::expand (135135.0f) + u2 * (Lanes::expand (17325.0f) + u2 * (Lanes::expand (378.0f) + u2))),
             Lanes::expand (135135.0f) +
                 u2 * (Lanes::expand (62370.0f) + u2 * (Lanes::expand (3150.0f) + Lanes::expand (28.0f) * u2)) };
}
} // namespace

Saturator::Saturator()
{
    for (size_t slot = 0; slot < oversamplers.size(); ++slot)
        oversamplers[slot] = std::make_unique<PolyphaseOversampler> ((int)slot + 1);
}

void Saturator::prepare (int newMaximumBlockSize, int factor, double newSampleRate, float newDrive)
{
    setDrive (newDrive);
    sampleRate = newSampleRate;
    maximumBlockSize = newMaximumBlockSize;
    setRequestedFactor (factor);

    const auto emphasisGain = juce::Decibels::decibelsToGain (emphasisGainDb);
    const auto emphasisHz = EqBandDesign::designFrequency (emphasisFrequency, sampleRate);
    preEmphasis.setCoefficients (
        juce::IIRCoefficients::makeHighShelf (sampleRate, emphasisHz, emphasisQ, emphasisGain));
    deEmphasis.setCoefficients (
        juce::IIRCoefficients::makeHighShelf (sampleRate, emphasisHz, emphasisQ, 1.0f / emphasisGain));
    lowShelf.setCoefficients (
        juce::IIRCoefficients::makeLowShelf (sampleRate, lowShelfFrequency, lowShelfQ, lowShelfGain));

    // At the minimum drive the emphasis pair and the shaper between them amount to a gain, the
    // shaper's slope at zero, as long as its argument stays small. The pre-emphasis lifts a peak
    // by at most the sum of its response and the de-emphasis passes the shaper's error on scaled
    // by the sum of its own, so up to the peak found here the stand-in is within the tolerance.
    // Their memory sets how much input is kept to rebuild their states from; where it is longer
    // than can be kept, nothing stands in.
    const auto pre = measureResponse (preEmphasis);
    const auto de = measureResponse (deEmphasis);
    const auto memory = 2 * juce::jmax (pre.length, de.length, 1);
    historyLength = juce::jmin (memory, maximumHistoryLength);
    quietRunToStandIn = standInAfterMemories * historyLength;
    quietRun = 0;
    const auto slope = (double)minimumDrive / (double)juce::dsp::FastMathApproximations::tanh (minimumDrive) *
                       (double)levelCompensation (minimumDrive);
    linearGain = (float)slope;
    linearPeakLimit = 0.0f;
    if (memory <= maximumHistoryLength)
    {
        float argument = 0.0f;
        for (float next = 1.0f / 64.0f; next < 64.0f; next += 1.0f / 64.0f)
        {
            const auto error = std::abs ((double)shapeSample (next, minimumDrive) - slope * (double)next) * de.sum;
            if (error > (double)linearTolerance)
                break;
            argument = next;
        }
        linearPeakLimit = (float)((double)argument / pre.sum);
    }

    for (auto& oversampler : oversamplers)
        oversampler->prepare (maximumBlockSize);
    shapedLane.assign ((size_t)juce::jmax (1, maximumBlockSize) * (size_t)maximumFactor, 0.0f);
    pairScratch.assign (4 * (size_t)pairStretch, 0.0f);
}

void Saturator::setDrive (float newDrive) noexcept { drive = newDrive > minimumDrive ? newDrive : minimumDrive; }

void Saturator::setRequestedFactor (int factor) noexcept
{
    jassert (factor == 1 || slotForFactor (factor) >= 0);
    requestedFactor.store (juce::jlimit (1, maximumFactor, juce::nextPowerOfTwo (factor)), std::memory_order_relaxed);
}

int Saturator::slotForFactor (int factor) noexcept
{
    switch (factor)
    {
        case 2:
            return 0;
        case 4:
            return 1;
        case 8:
            return 2;
        case 16:
            return 3;
        default:
            return -1;
    }
}

float Saturator::getLatencyForFactor (int factor) const noexcept
{
    const auto slot = slotForFactor (factor);
    return slot < 0 ? 0.0f : oversamplers[static_cast<size_t> (slot)]->getLatencyInSamples();
}

int Saturator::combinedLatencyInSamples (const Saturator& first, const Saturator& second, int factor) noexcept
{
    return juce::roundToInt (first.getLatencyForFactor (factor) + second.getLatencyForFactor (factor));
}

float Saturator::shapeSample (float input, float driveAmount) noexcept
{
    using juce::dsp::FastMathApproximations;
    const float compensation = levelCompensation (driveAmount);
    const float u = juce::jlimit (-maximumShaperArgument, maximumShaperArgument, driveAmount * input);
    return FastMathApproximations::tanh (u) / FastMathApproximations::tanh (driveAmount) * compensation;
}

void Saturator::shapeBlock (float* samples, int numSamples, float driveAmount) noexcept
{
    using SimdSupport::Lanes;
    constexpr auto width = (int)Lanes::size();

    // The same steps as shapeSample, in the same order, with the per-block terms hoisted: the
    // framework's rational tanh of the limited argument, divided by its value at the drive, times
    // the compensation. Whole registers first, the rest one at a time.
    const float normaliser = juce::dsp::FastMathApproximations::tanh (driveAmount);
    const float compensation = levelCompensation (driveAmount);
    const auto d = Lanes::expand (driveAmount);
    const auto lowest = Lanes::expand (-maximumShaperArgument), highest = Lanes::expand (maximumShaperArgument);

    int i = 0;
    for (; i + width <= numSamples; i += width)
    {
        // min (highest, max (lowest, u)) keeps a NaN a NaN, as the scalar limit does.
        const auto terms = tanhTerms (Lanes::min (highest, Lanes::max (lowest, d * SimdSupport::load (samples + i))));
        const auto shaped =
            SimdSupport::divide (SimdSupport::divide (terms.numerator, terms.denominator), Lanes::expand (normaliser)) *
            compensation;
        SimdSupport::store (shaped, samples + i);
    }

    for (; i < numSamples; ++i)
    {
        const float u = juce::jlimit (-maximumShaperArgument, maximumShaperArgument, driveAmount * samples[i]);
        samples[i] = juce::dsp::FastMathApproximations::tanh (u) / normaliser * compensation;
    }
}

void Saturator::reset() noexcept { resetKeepingRidingChannels (maximumChannels); }

void Saturator::resetKeepingRidingChannels (int firstRidingChannel) noexcept
{
    preEmphasis.reset();
    deEmphasis.reset();
    lowShelf.reset();
    history.fill (0.0f);
    historyWrite = 0;
    quietRun = 0;
    emphasisStale = false;

    for (auto& oversampler : oversamplers)
        for (int channel = 0; channel < maximumChannels; ++channel)
            if (channel < firstRidingChannel || !oversampler->isChannelFinite (channel))
                oversampler->resetChannel (channel);
}

void Saturator::switchToRequestedFactor() noexcept
{
    const auto requested = getRequestedFactor();

    if (requested == currentFactor)
        return;

    // The oversampler being left is cleared now, so whenever it is used again it starts from
    // silence instead of replaying the tail of an old block.
    if (const auto slot = slotForFactor (currentFactor); slot >= 0)
        oversamplers[static_cast<size_t> (slot)]->reset();

    currentFactor = requested;
}

void Saturator::process (juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    const int numSamples = buffer.getNumSamples();
    auto* samples = buffer.getWritePointer (channel);

    // This way never stands in; after it a stand-in waits for a new quiet run.
    if (emphasisStale)
        restoreEmphasisState();
    quietRun = 0;

    preEmphasis.processSamples (samples, numSamples);
    switchToRequestedFactor();

    if (currentFactor == 1 || maximumBlockSize <= 0)
        shapeBlock (samples, numSamples, drive);
    else
        processOversampled (buffer, channel);

    deEmphasis.processSamples (samples, numSamples);
    lowShelf.processSamples (samples, numSamples);
}

void Saturator::processPairAtBaseRate (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                       int numSamples) noexcept
{
    jassert (first.currentFactor == 1 && second.currentFactor == 1);

    // Which way a sample takes follows from the input and the drive alone, never from where a
    // block starts or ends, so any cutting into blocks gives the same output: a sample stands in
    // when it and the quietRunToStandIn samples before it are quiet in both channels (within the
    // linear peak limit, at the minimum drive); any other takes the whole way.
    const auto limit = juce::jmin (first.linearPeakLimit, second.linearPeakLimit);
    const bool mayStandIn = limit > 0.0f && first.drive <= minimumDrive && second.drive <= minimumDrive;
    const auto needed = juce::jmax (first.quietRunToStandIn, second.quietRunToStandIn);
    auto run = mayStandIn ? juce::jmin (first.quietRun, second.quietRun) : 0;

    for (int position = 0; position < numSamples;)
    {
        float* const a = channel0 + position;
        float* const b = channel1 + position;
        const auto remaining = numSamples - position;

        if (mayStandIn && run >= needed)
        {
            // The stand-in up to the first loud sample, which ends the quiet run.
            const auto length = firstLoudSample (a, b, remaining, limit);
            if (length > 0)
            {
                first.noteInput (a, length);
                second.noteInput (b, length);
                applyLinearStandIn (first, a, second, b, length);
                first.emphasisStale = second.emphasisStale = true;
            }
            if (length < remaining)
                run = 0;
            position += length;
            continue;
        }

        // The whole way, up to where the quiet run is long enough.
        for (auto* saturator : { &first, &second })
            if (saturator->emphasisStale)
                saturator->restoreEmphasisState();

        // The input is kept only where a stand-in may follow; one can only after a quiet run
        // that is kept as it goes.
        const auto length = mayStandIn ? untilQuietFor (a, b, remaining, limit, needed, run) : remaining;
        if (mayStandIn)
        {
            first.noteInput (a, length);
            second.noteInput (b, length);
        }
        processPairWholeWay (first, a, second, b, length);
        position += length;
    }

    first.quietRun = second.quietRun = run;
}

int Saturator::untilQuietFor (const float* channel0, const float* channel1, int numSamples, float limit, int needed,
                              int& run) noexcept
{
    // Each look goes back from the end of the stretch that would complete the run; a loud sample
    // in it starts the run afresh after it.
    int length = 0;
    while (length < numSamples && run < needed)
    {
        const auto end = juce::jmin (numSamples, length + needed - run);
        const auto lastLoud = lastLoudSample (channel0 + length, channel1 + length, end - length, limit);
        if (lastLoud < 0)
        {
            run += end - length;
            length = end;
        }
        else
        {
            run = 0;
            length += lastLoud + 1;
        }
    }
    return length;
}

void Saturator::processPairWholeWay (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                     int numSamples) noexcept
{
    using SimdSupport::Lanes;
    if (numSamples <= 0)
        return;

    // Lanes [first, second, first, second] of four values.
    const auto lanesOf = [] (float a, float b, float c, float d)
    {
        alignas (sizeof (Lanes)) float lanes[Lanes::size()] = { a, b, c, d };
        return Lanes::fromRawArray (lanes);
    };

    // The two emphasis filters share a register: lanes 0 and 1 pre-emphasise a stretch of both
    // channels while lanes 2 and 3 de-emphasise the stretch before it, shaped in between. Their
    // loops then cost one filter's, and with the low shelf's they all overlap.
    auto& p1 = first.preEmphasis;
    auto& p2 = second.preEmphasis;
    auto& d1 = first.deEmphasis;
    auto& d2 = second.deEmphasis;
    Lanes emphasis[5];
    for (int i = 0; i < 5; ++i)
        emphasis[i] = lanesOf (p1.c[i], p2.c[i], d1.c[i], d2.c[i]);

    auto v1 = lanesOf (p1.v1, p2.v1, d1.v1, d2.v1);
    auto v2 = lanesOf (p1.v2, p2.v2, d1.v2, d2.v2);
    LowShelfPair shelves (first.lowShelf, second.lowShelf);

    // The shaper's terms per lane, as shapeBlock works them out; (P (u) / P (d)) (1 - c) as P's
    // numerator times (1 - c) / P (d), over its denominator: one division instead of two.
    const auto drives = lanesOf (first.drive, second.drive, first.drive, second.drive);
    const auto normaliser1 = juce::dsp::FastMathApproximations::tanh (first.drive);
    const auto normaliser2 = juce::dsp::FastMathApproximations::tanh (second.drive);
    const auto compensation1 = levelCompensation (first.drive);
    const auto compensation2 = levelCompensation (second.drive);
    const auto scales = SimdSupport::divide (lanesOf (compensation1, compensation2, compensation1, compensation2),
                                             lanesOf (normaliser1, normaliser2, normaliser1, normaliser2));
    const auto lowest = Lanes::expand (-maximumShaperArgument), highest = Lanes::expand (maximumShaperArgument);

    constexpr int stretch = pairStretch;
    auto* emphasised = first.pairScratch.data();           // this stretch, pre-emphasised
    auto* shaped = first.pairScratch.data() + 2 * stretch; // the stretch before, shaped

    // One stretch of the shared register: pre-emphasis of the samples from `at` in lanes 0 and 1,
    // de-emphasis and low shelf of the shaped samples from `from`, ending up at `back`, in lanes 2
    // and 3. Idle pre-emphasis lanes read from `back`, which is inside the block.
    //
    // The emphasis filters' states are updated from the old first state, as the low shelves' are.
    const auto run = [&] (int at, int back, const float* from, int length, bool pre, bool deEmphasise)
    {
        const auto k1 = emphasis[1] - emphasis[3] * emphasis[0];
        const auto k2 = emphasis[2] - emphasis[4] * emphasis[0];

        for (int k = 0; k < length; ++k)
        {
            const auto x = SimdSupport::loadPairAndInterleaved (channel0, channel1, at + k, from + 2 * k);
            const auto y = emphasis[0] * x + v1;
            const auto nextV1 = (k1 * x + v2) - emphasis[3] * v1;
            v2 = k2 * x - emphasis[4] * v1;
            v1 = nextV1;

            if (pre)
                SimdSupport::storeInterleaved (y, emphasised + 2 * k);

            if (deEmphasise)
            {
                const auto shelved = shelves.step (SimdSupport::widenUpper (y));
                SimdSupport::storePair (SimdSupport::narrow (shelved), channel0, channel1, back + k);
            }
        }
    };

    // Shapes the pre-emphasised stretch into `shaped`, two samples of both channels per register.
    const auto shape = [&] (int length)
    {
        for (int k = 0; k < 2 * length; k += (int)Lanes::size())
        {
            const auto terms =
                tanhTerms (Lanes::min (highest, Lanes::max (lowest, drives * SimdSupport::load (emphasised + k))));
            SimdSupport::store (SimdSupport::divide (terms.numerator * scales, terms.denominator), shaped + k);
        }
    };

    // The lanes of a filter with nothing to do stand still: an identity at rest passes its input
    // and keeps a zero state, and its own state is put back afterwards.
    const auto idle = [&] (size_t fromLane, const auto& body)
    {
        Lanes saved[7] = { emphasis[0], emphasis[1], emphasis[2], emphasis[3], emphasis[4], v1, v2 };
        const float identity[5] = { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
        for (size_t lane = fromLane; lane < fromLane + 2; ++lane)
        {
            for (int i = 0; i < 5; ++i)
                emphasis[i].set (lane, identity[i]);
            v1.set (lane, 0.0f);
            v2.set (lane, 0.0f);
        }
        body();
        for (int i = 0; i < 5; ++i)
            emphasis[i] = saved[i];
        for (size_t lane = fromLane; lane < fromLane + 2; ++lane)
        {
            v1.set (lane, saved[5].get (lane));
            v2.set (lane, saved[6].get (lane));
        }
    };

    // The first stretch is only pre-emphasised; every later one is pre-emphasised while the one
    // before is de-emphasised; the last one is only de-emphasised.
    std::fill (shaped, shaped + 2 * stretch, 0.0f);
    int previous = 0, previousLength = juce::jmin (stretch, numSamples);
    idle (2, [&] { run (0, 0, shaped, previousLength, true, false); });
    shape (previousLength);

    for (int at = previousLength; at < numSamples; at += stretch)
    {
        // Only the last stretch can be shorter than the one before it; the rest of that one is
        // de-emphasised on its own.
        const auto length = juce::jmin (stretch, numSamples - at);
        run (at, previous, shaped, length, true, true);
        if (length < previousLength)
            idle (0,
                  [&] {
                      run (previous + length, previous + length, shaped + 2 * length, previousLength - length, false,
                           true);
                  });
        shape (length);
        previous = at;
        previousLength = length;
    }

    idle (0, [&] { run (previous, previous, shaped, previousLength, false, true); });

    Saturator* const saturators[2] = { &first, &second };
    for (size_t lane = 0; lane < 2; ++lane)
    {
        auto& s = *saturators[lane];
        s.preEmphasis.v1 = v1.get (lane);
        s.preEmphasis.v2 = v2.get (lane);
        s.deEmphasis.v1 = v1.get (lane + 2);
        s.deEmphasis.v2 = v2.get (lane + 2);
    }
    shelves.storeStates (first.lowShelf, second.lowShelf);
}

void Saturator::applyLinearStandIn (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                    int numSamples) noexcept
{
    // The gain for the emphasis pair and shaper, then the low shelf, both channels in one register.
    const auto gain = SimdSupport::Lanes::expand (first.linearGain);
    LowShelfPair shelves (first.lowShelf, second.lowShelf);
    for (int k = 0; k < numSamples; ++k)
    {
        const auto out = shelves.step (SimdSupport::widen (SimdSupport::loadPair (channel0, channel1, k) * gain));
        SimdSupport::storePair (SimdSupport::narrow (out), channel0, channel1, k);
    }
    shelves.storeStates (first.lowShelf, second.lowShelf);
}

void Saturator::noteInput (const float* samples, int numSamples) noexcept
{
    // Only the stretch the states may be rebuilt from is kept.
    const auto count = juce::jmin (numSamples, historyLength);
    samples += numSamples - count;
    const auto untilEnd = juce::jmin (count, maximumHistoryLength - historyWrite);
    std::memcpy (history.data() + historyWrite, samples, sizeof (float) * (size_t)untilEnd);
    std::memcpy (history.data(), samples + untilEnd, sizeof (float) * (size_t)(count - untilEnd));
    historyWrite = (historyWrite + count) % maximumHistoryLength;
}

namespace
{
// Whether either channel's magnitude is above the limit at an index: one sample, or a register of
// them from there.
struct LoudnessTest
{
    const float* channel0;
    const float* channel1;
    float limit;

    static constexpr int width = (int)SimdSupport::Lanes::size();

    bool sample (int i) const noexcept { return std::abs (channel0[i]) > limit || std::abs (channel1[i]) > limit; }

    bool registerFrom (int i) const noexcept
    {
        using SimdSupport::Lanes;
        const auto bound = Lanes::expand (limit);
        return SimdSupport::anySet (
            Lanes::greaterThan (SimdSupport::absolute (SimdSupport::load (channel0 + i)), bound) |
            Lanes::greaterThan (SimdSupport::absolute (SimdSupport::load (channel1 + i)), bound));
    }
};
} // namespace

int Saturator::firstLoudSample (const float* channel0, const float* channel1, int numSamples, float limit) noexcept
{
    const LoudnessTest loud{ channel0, channel1, limit };
    int i = 0;
    while (i + LoudnessTest::width <= numSamples && !loud.registerFrom (i))
        i += LoudnessTest::width;

    for (; i < numSamples; ++i)
        if (loud.sample (i))
            return i;
    return numSamples;
}

int Saturator::lastLoudSample (const float* channel0, const float* channel1, int numSamples, float limit) noexcept
{
    const LoudnessTest loud{ channel0, channel1, limit };

    // The part that does not fill a register first, then whole registers from the end.
    int i = numSamples;
    for (; i > numSamples - numSamples % LoudnessTest::width; --i)
        if (loud.sample (i - 1))
            return i - 1;

    while (i >= LoudnessTest::width && !loud.registerFrom (i - LoudnessTest::width))
        i -= LoudnessTest::width;

    for (; i > 0; --i)
        if (loud.sample (i - 1))
            return i - 1;
    return -1;
}

void Saturator::restoreEmphasisState() noexcept
{
    // The emphasis pair remembers less than the kept input, so running it from silence over that
    // input, at the minimum drive it was left out at, arrives at the state it would have reached
    // running all along.
    const auto start = (historyWrite - historyLength + maximumHistoryLength) % maximumHistoryLength;
    for (int i = 0; i < historyLength; ++i)
        historyScratch[(size_t)i] = history[(size_t)((start + i) % maximumHistoryLength)];

    preEmphasis.reset();
    deEmphasis.reset();
    preEmphasis.processSamples (historyScratch.data(), historyLength);
    shapeBlock (historyScratch.data(), historyLength, minimumDrive);
    deEmphasis.processSamples (historyScratch.data(), historyLength);
    emphasisStale = false;
}

void Saturator::processOversampled (juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    auto& oversampler = *oversamplers[static_cast<size_t> (slotForFactor (currentFactor))];
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maximumChannels);
    jassert (channel < numChannels);

    // The oversampler's buffers hold maximumBlockSize input samples; a host that sends more gets
    // its block processed in pieces rather than written past their end. The result is the same.
    for (int start = 0; start < buffer.getNumSamples(); start += maximumBlockSize)
    {
        const auto length = juce::jmin (maximumBlockSize, buffer.getNumSamples() - start);
        float* channels[maximumChannels] = {};
        for (int c = 0; c < numChannels; ++c)
            channels[c] = buffer.getWritePointer (c, start);

        auto* upsampled = oversampler.processSamplesUp (channels, numChannels, length);

        // Only this saturator's lane is shaped; the others ride along unshaped.
        const auto numUpsampled = length * currentFactor;
        constexpr auto stride = PolyphaseOversampler::lanes;
        auto* lane = shapedLane.data();
        for (int j = 0; j < numUpsampled; ++j)
            lane[j] = upsampled[j * stride + channel];
        shapeBlock (lane, numUpsampled, drive);
        for (int j = 0; j < numUpsampled; ++j)
            upsampled[j * stride + channel] = lane[j];

        oversampler.processSamplesDown (channels, numChannels, length);
    }
}
