#include "dsp/drive/Saturator.h"

#include "dsp/drive/ShaperKernel.h"

#include <cmath>
#include <cstring>

namespace
{
using SimdSupport::Doubles2;
using SimdSupport::Floats4;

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

// What an impulse response of a section amounts to: the sum of its magnitudes (how far it can
// lift a peak) and after how many samples what is left of it sums to less than 1e-9.
struct ResponseFigures
{
    double sum = 0.0;
    int length = 0;
};

ResponseFigures measureResponse (const BiquadDesign& design)
{
    constexpr int span = 4096;
    std::vector<double> magnitudes ((size_t)span);
    const auto coefficients = BiquadCoefficients<double>::fromDesign (design);
    BiquadState<double> state;
    for (size_t i = 0; i < magnitudes.size(); ++i)
        magnitudes[i] = std::abs (biquadStep (coefficients, state, i == 0 ? 1.0 : 0.0));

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

// The shaper over a row of samples, whole registers first.
void shapeInPlace (float* samples, int numSamples, float drive) noexcept
{
    const auto terms = Shaper::termsFor (drive);
    const Shaper::Terms<Floats4> lanes{ terms.drive, terms.scale };
    constexpr auto width = (int)Floats4::size;

    int i = 0;
    for (; i + width <= numSamples; i += width)
        SimdSupport::store (Shaper::shape (SimdSupport::load<Floats4> (samples + i), lanes), samples + i);
    for (; i < numSamples; ++i)
        samples[i] = Shaper::shape (samples[i], terms);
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
    const auto emphasisHz = BiquadDesign::limitBelowNyquist (emphasisFrequency, sampleRate);
    const auto pre = BiquadDesign::highShelf (sampleRate, emphasisHz, emphasisQ, emphasisGain);
    const auto de = BiquadDesign::highShelf (sampleRate, emphasisHz, emphasisQ, 1.0 / emphasisGain);
    preEmphasis.setCoefficients (pre);
    deEmphasis.setCoefficients (de);
    lowShelf.setCoefficients (BiquadDesign::lowShelf (sampleRate, lowShelfFrequency, lowShelfQ, lowShelfGain));
    measureLinearRange (pre, de);

    for (auto& oversampler : oversamplers)
        oversampler->prepare (maximumBlockSize);
    shapedLane.assign ((size_t)juce::jmax (1, maximumBlockSize) * (size_t)maximumFactor, 0.0f);
    pairScratch.assign (4 * (size_t)juce::jmax (pairStretch, maximumBlockSize), 0.0f);
    planarScratch.assign (2 * (size_t)juce::jmax (1, maximumBlockSize), 0.0f);
    // Nothing of a stream before this preparation rings on into the next.
    reset();
}

void Saturator::measureLinearRange (const BiquadDesign& preDesign, const BiquadDesign& deDesign) noexcept
{
    // At the minimum drive the emphasis pair and the shaper between them amount to a gain, the
    // shaper's slope at zero, as long as its argument stays small. The pre-emphasis lifts a peak
    // by at most the sum of its response and the de-emphasis passes the shaper's error on scaled
    // by the sum of its own, so up to the peak found here the stand-in is within the tolerance.
    // Their memory sets how much input is kept to rebuild their states from; where it is longer
    // than can be kept, nothing stands in.
    const auto pre = measureResponse (preDesign);
    const auto de = measureResponse (deDesign);
    const auto memory = 2 * juce::jmax (pre.length, de.length, 1);
    historyLength = juce::jmin (memory, maximumHistoryLength);
    quietRunToStandIn = standInAfterMemories * historyLength;
    quietRun = 0;

    const auto terms = Shaper::termsFor (minimumDrive);
    const auto slope = (double)minimumDrive / (double)Shaper::rationalTanh (minimumDrive) *
                       (double)Shaper::levelCompensation (minimumDrive);
    linearGain = (float)slope;
    linearPeakLimit = 0.0f;
    if (memory > maximumHistoryLength)
        return;

    float argument = 0.0f;
    for (float next = 1.0f / 64.0f; next < 64.0f; next += 1.0f / 64.0f)
    {
        const auto error = std::abs ((double)Shaper::shape (next, terms) - slope * (double)next) * de.sum;
        if (error > (double)linearTolerance)
            break;
        argument = next;
    }
    linearPeakLimit = (float)((double)argument / pre.sum);
}

void Saturator::setDrive (float newDrive) noexcept { drive = newDrive > minimumDrive ? newDrive : minimumDrive; }

int Saturator::supportedFactor (int factor) noexcept
{
    jassert (factor == 1 || slotForFactor (factor) >= 0);
    return juce::jlimit (1, maximumFactor, juce::nextPowerOfTwo (factor));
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

void Saturator::processMono (float* samples, int numSamples) noexcept
{
    processPair (*this, samples, *this, samples, nullptr, 0, numSamples);
}

void Saturator::processPair (Saturator& first, float* channel0, Saturator& second, float* channel1,
                             float* const* riding, int numRiding, int numSamples) noexcept
{
    first.switchToRequestedFactor();
    second.switchToRequestedFactor();
    jassert (first.currentFactor == second.currentFactor);
    jassert (numRiding <= maximumChannels - 2);
    if (first.maximumBlockSize <= 0 || second.maximumBlockSize <= 0)
        return;

    // Which way a sample takes follows from the input and the drive alone, never from where a
    // block starts or ends, so any cutting into blocks gives the same output: a sample stands in
    // when it and the quietRunToStandIn samples before it are quiet in both channels (within the
    // linear peak limit, at the minimum drive, without oversampling); any other takes the whole
    // way.
    const auto limit = juce::jmin (first.linearPeakLimit, second.linearPeakLimit);
    const bool mayStandIn =
        limit > 0.0f && first.currentFactor == 1 && first.drive <= minimumDrive && second.drive <= minimumDrive;
    const auto needed = juce::jmax (first.quietRunToStandIn, second.quietRunToStandIn);
    auto run = mayStandIn ? juce::jmin (first.quietRun, second.quietRun) : 0;

    for (int position = 0; position < numSamples;)
    {
        float* const a = channel0 + position;
        float* const b = channel1 + position;
        float* ridingHere[maximumChannels] = {};
        for (int r = 0; r < numRiding; ++r)
            ridingHere[r] = riding[r] + position;
        const auto remaining = numSamples - position;

        if (mayStandIn && run >= needed)
            position += standInWhileQuiet (first, a, second, b, remaining, limit, run);
        else
            position += wholeWayUntilQuiet (first, a, second, b, ridingHere, numRiding, remaining,
                                            mayStandIn ? limit : 0.0f, needed, run);
    }

    first.quietRun = second.quietRun = run;
}

int Saturator::standInWhileQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1, int numSamples,
                                  float limit, int& run) noexcept
{
    // The stand-in up to the first loud sample, which ends the quiet run.
    const auto length = firstLoudSample (channel0, channel1, numSamples, limit);
    if (length > 0)
    {
        first.noteInput (channel0, length);
        if (!isAlone (first, second))
            second.noteInput (channel1, length);
        applyLinearStandIn (first, channel0, second, channel1, length);
        first.emphasisStale = second.emphasisStale = true;
    }
    if (length < numSamples)
        run = 0;
    return length;
}

int Saturator::wholeWayUntilQuiet (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                   float* const* riding, int numRiding, int numSamples, float limit, int needed,
                                   int& run) noexcept
{
    for (auto* saturator : { &first, &second })
        if (saturator->emphasisStale)
            saturator->restoreEmphasisState();

    // The input is kept only where a stand-in may follow; one can only after a quiet run that is
    // kept as it goes.
    const bool mayStandIn = limit > 0.0f;
    const auto length = mayStandIn ? untilQuietFor (channel0, channel1, numSamples, limit, needed, run) : numSamples;
    if (mayStandIn)
    {
        first.noteInput (channel0, length);
        if (!isAlone (first, second))
            second.noteInput (channel1, length);
    }
    processPairWholeWay (first, channel0, second, channel1, riding, numRiding, length);
    return length;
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

namespace
{
// Four frames of two channels: frame j's samples in lanes 0 and 1 of frames[j], and lanes 2 and 3
// from the two interleaved values at 2 j.
void gatherFrames (const float* a, const float* b, const float* interleaved, Floats4 (&frames)[4]) noexcept
{
    Floats4 early, late;
    SimdSupport::toFrames (SimdSupport::load<Floats4> (a), SimdSupport::load<Floats4> (b), early, late);
    const auto first = SimdSupport::load<Floats4> (interleaved), second = SimdSupport::load<Floats4> (interleaved + 4);
    frames[0] = SimdSupport::lowHalves (early, first);
    frames[1] = SimdSupport::highHalves (early, first);
    frames[2] = SimdSupport::lowHalves (late, second);
    frames[3] = SimdSupport::highHalves (late, second);
}

// Lanes 0 and 1 of four frames back into two channels.
void scatterFrames (const Floats4 (&frames)[4], float* a, float* b) noexcept
{
    Floats4 channel0, channel1;
    SimdSupport::fromFrames (SimdSupport::lowHalves (frames[0], frames[1]),
                             SimdSupport::lowHalves (frames[2], frames[3]), channel0, channel1);
    SimdSupport::store (channel0, a);
    SimdSupport::store (channel1, b);
}

// Lanes 0 and 1 of four frames next to each other.
void storeInterleaved (const Floats4 (&frames)[4], float* destination) noexcept
{
    SimdSupport::store (SimdSupport::lowHalves (frames[0], frames[1]), destination);
    SimdSupport::store (SimdSupport::lowHalves (frames[2], frames[3]), destination + 4);
}

const auto lowerLanes = Floats4{ 1.0f, 1.0f, 0.0f, 0.0f } > Floats4 (0.0f);
const auto upperLanes = Floats4{ 0.0f, 0.0f, 1.0f, 1.0f } > Floats4 (0.0f);
} // namespace

// The fixed low shelves of two saturators, one in each lane of a double register.
class Saturator::LowShelves
{
public:
    LowShelves (const Saturator& first, const Saturator& second) noexcept :
        coefficients (inLanes<Doubles2> ({ first.lowShelf.coefficients, second.lowShelf.coefficients })),
        state (inLanes<Doubles2> ({ first.lowShelf.state, second.lowShelf.state }))
    {
    }

    // Lanes 0 and 1 in, lanes 0 and 1 out.
    Floats4 step (const Floats4& x) noexcept
    {
        return SimdSupport::narrow (biquadStep (coefficients, state, SimdSupport::widenLow (x)));
    }

    // A lane that passes its input unchanged, its saturator's state left alone.
    void idle (int lane) noexcept
    {
        const auto mask = (lane == 0 ? Doubles2{ 1.0, 0.0 } : Doubles2{ 0.0, 1.0 }) > Doubles2 (0.0);
        coefficients = selectLanes (mask, BiquadCoefficients<Doubles2>::identity(), coefficients);
        state = selectLanes (mask, BiquadState<Doubles2>{}, state);
    }

    void keep (Saturator& first, Saturator& second, int active) const noexcept
    {
        if (active != 1)
            first.lowShelf.state = laneOf (state, 0);
        if (active != 0)
            second.lowShelf.state = laneOf (state, 1);
    }

private:
    BiquadCoefficients<Doubles2> coefficients;
    BiquadState<Doubles2> state;
};

// Two saturators' emphasis filters share a register: lanes 0 and 1 pre-emphasise a stretch of
// both channels while lanes 2 and 3 de-emphasise the stretch before it, shaped in between (at the
// base rate, or through the oversamplers). Their loops then cost one filter's, and with the low
// shelves' they all overlap.
class Saturator::Pipeline
{
public:
    static_assert (Floats4::size == 4, "pre-emphasis of both channels, then de-emphasis of both");

    // Both channels (active -1), or only channel `active`: the other's lanes then pass it through
    // unchanged and its saturator's states are left alone.
    Pipeline (Saturator& a, float* c0, Saturator& b, float* c1, float* const* ridingChannels, int ridingCount,
              int activeChannel) noexcept :
        first (a),
        second (b), channel0 (c0), channel1 (c1),
        stretchLength (a.currentFactor == 1 ? pairStretch : a.maximumBlockSize), emphasised (a.pairScratch.data()),
        shaped (emphasised + 2 * stretchLength), active (activeChannel), riding (ridingChannels),
        numRiding (ridingCount), shelves (a, b)
    {
        emphasis = inLanes<Floats4> ({ a.preEmphasis.coefficients, b.preEmphasis.coefficients,
                                       a.deEmphasis.coefficients, b.deEmphasis.coefficients });
        state = inLanes<Floats4> ({ a.preEmphasis.state, b.preEmphasis.state, a.deEmphasis.state, b.deEmphasis.state });
        const auto termsA = Shaper::termsFor (a.drive), termsB = Shaper::termsFor (b.drive);
        shaper = { Floats4{ termsA.drive, termsB.drive, termsA.drive, termsB.drive },
                   Floats4{ termsA.scale, termsB.scale, termsA.scale, termsB.scale } };

        if (active >= 0)
        {
            const auto idle =
                (active == 1 ? Floats4{ 1.0f, 0.0f, 1.0f, 0.0f } : Floats4{ 0.0f, 1.0f, 0.0f, 1.0f }) > Floats4 (0.0f);
            emphasis = selectLanes (idle, BiquadCoefficients<Floats4>::identity(), emphasis);
            state = selectLanes (idle, BiquadState<Floats4>{}, state);
            shelves.idle (1 - active);
        }
    }

    void keepStates() noexcept
    {
        if (active != 1)
        {
            first.preEmphasis.state = laneOf (state, 0);
            first.deEmphasis.state = laneOf (state, 2);
        }
        if (active != 0)
        {
            second.preEmphasis.state = laneOf (state, 1);
            second.deEmphasis.state = laneOf (state, 3);
        }
        shelves.keep (first, second, active);
    }

    void clearShaped() noexcept { std::fill (shaped, shaped + 2 * stretchLength, 0.0f); }

    // Pre-emphasis of the samples from `at` (when pre) in lanes 0 and 1, de-emphasis and low shelf
    // of the shaped samples from `from`, ending up at `back` (when de), in lanes 2 and 3. Idle
    // pre-emphasis lanes read from `back`, which is inside the block.
    void stretch (int at, int back, const float* from, int length, bool pre, bool de) noexcept
    {
        int k = 0;
        for (; k + 4 <= length; k += 4)
        {
            Floats4 x[4];
            gatherFrames (channel0 + at + k, channel1 + at + k, from + 2 * k, x);
            for (auto& frame : x)
                frame = biquadStep (emphasis, state, frame);
            if (pre)
                storeInterleaved (x, emphasised + 2 * k);
            if (de)
            {
                for (auto& frame : x)
                    frame = shelves.step (SimdSupport::highHalves (frame, frame));
                scatterFrames (x, channel0 + back + k, channel1 + back + k);
            }
        }
        for (; k < length; ++k)
            stretchFrame (at + k, back + k, from + 2 * k, emphasised + 2 * k, pre, de);
    }

    // Shapes the pre-emphasised stretch that starts at `at`: at the base rate two frames of both
    // channels per register, else through each saturator's oversampler with the riding channels.
    void shape (int at, int length) noexcept
    {
        if (first.currentFactor == 1)
        {
            for (int k = 0; k < 2 * length; k += (int)Floats4::size)
                SimdSupport::store (Shaper::shape (SimdSupport::load<Floats4> (emphasised + k), shaper), shaped + k);
            return;
        }

        float* const lane0 = first.planarScratch.data();
        float* lane1 = lane0 + first.maximumBlockSize;
        for (int k = 0; k < length; ++k)
        {
            lane0[k] = emphasised[2 * k];
            lane1[k] = emphasised[2 * k + 1];
        }

        float* channels[maximumChannels] = { lane0, lane1 };
        for (int r = 0; r < numRiding; ++r)
            channels[2 + r] = riding[r] + at;
        if (isAlone (first, second))
        {
            first.shapeOversampled (channels, 1, 0, length);
            lane1 = lane0;
        }
        else
        {
            // The other channel rides through this saturator's oversampler as it stands.
            jassert (active >= 0);
            (active == 0 ? first : second).shapeOversampled (channels, 2 + numRiding, active, length);
        }

        for (int k = 0; k < length; ++k)
        {
            shaped[2 * k] = lane0[k];
            shaped[2 * k + 1] = lane1[k];
        }
    }

    // The lanes of a filter with nothing to do stand still: an identity at rest passes its input
    // and keeps a zero state, and its own state is put back afterwards.
    template <typename Body>
    void whileIdle (const SimdSupport::Mask<Floats4>& idle, Body&& body) noexcept
    {
        const auto coefficients = emphasis;
        const auto kept = state;
        emphasis = selectLanes (idle, BiquadCoefficients<Floats4>::identity(), emphasis);
        state = selectLanes (idle, BiquadState<Floats4>{}, state);
        body();
        emphasis = coefficients;
        state = selectLanes (idle, kept, state);
    }

    Saturator& first;
    Saturator& second;
    float* const channel0;
    float* const channel1;
    const int stretchLength;
    float* const emphasised; // this stretch, pre-emphasised
    float* const shaped;     // the stretch before, shaped
    const int active;

private:
    void stretchFrame (int at, int back, const float* from, float* to, bool pre, bool de) noexcept
    {
        const auto x = biquadStep (emphasis, state, Floats4{ channel0[at], channel1[at], from[0], from[1] });
        if (pre)
        {
            to[0] = SimdSupport::lane (x, 0);
            to[1] = SimdSupport::lane (x, 1);
        }
        if (de)
        {
            const auto y = shelves.step (SimdSupport::highHalves (x, x));
            channel0[back] = SimdSupport::lane (y, 0);
            channel1[back] = SimdSupport::lane (y, 1);
        }
    }

    float* const* riding;
    int numRiding;
    BiquadCoefficients<Floats4> emphasis;
    BiquadState<Floats4> state;
    Shaper::Terms<Floats4> shaper;
    LowShelves shelves;
};

void Saturator::processPairWholeWay (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                     float* const* riding, int numRiding, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    // Oversampled, the two channels take their turns, as their oversamplers are in series: the
    // first's carries the second channel before that is emphasised, the second's the first
    // channel after its low shelf. A channel alone has one oversampler and both lanes do its work.
    if (first.currentFactor == 1 || isAlone (first, second))
    {
        runPipeline (first, channel0, second, channel1, riding, numRiding, numSamples, -1);
        return;
    }
    runPipeline (first, channel0, second, channel1, riding, numRiding, numSamples, 0);
    runPipeline (first, channel0, second, channel1, riding, numRiding, numSamples, 1);
}

void Saturator::runPipeline (Saturator& first, float* channel0, Saturator& second, float* channel1,
                             float* const* riding, int numRiding, int numSamples, int active) noexcept
{
    // The first stretch is only pre-emphasised; every later one is pre-emphasised while the one
    // before is de-emphasised; the last one is only de-emphasised.
    Pipeline pipeline (first, channel0, second, channel1, riding, numRiding, active);
    const int stretch = pipeline.stretchLength;
    pipeline.clearShaped();
    int previous = 0, previousLength = juce::jmin (stretch, numSamples);
    pipeline.whileIdle (upperLanes, [&] { pipeline.stretch (0, 0, pipeline.shaped, previousLength, true, false); });
    pipeline.shape (0, previousLength);

    for (int at = previousLength; at < numSamples; at += stretch)
    {
        // Only the last stretch can be shorter than the one before it; the rest of that one is
        // de-emphasised on its own.
        const auto length = juce::jmin (stretch, numSamples - at);
        pipeline.stretch (at, previous, pipeline.shaped, length, true, true);
        if (length < previousLength)
            pipeline.whileIdle (lowerLanes,
                                [&]
                                {
                                    pipeline.stretch (previous + length, previous + length,
                                                      pipeline.shaped + 2 * length, previousLength - length, false,
                                                      true);
                                });
        pipeline.shape (at, length);
        previous = at;
        previousLength = length;
    }

    pipeline.whileIdle (lowerLanes,
                        [&] { pipeline.stretch (previous, previous, pipeline.shaped, previousLength, false, true); });
    pipeline.keepStates();
}

void Saturator::applyLinearStandIn (Saturator& first, float* channel0, Saturator& second, float* channel1,
                                    int numSamples) noexcept
{
    // The gain for the emphasis pair and shaper, then the low shelf, both channels in one register.
    const Floats4 gain (first.linearGain);
    LowShelves shelves (first, second);
    int k = 0;
    for (; k + 4 <= numSamples; k += 4)
    {
        Floats4 early, late;
        SimdSupport::toFrames (SimdSupport::load<Floats4> (channel0 + k), SimdSupport::load<Floats4> (channel1 + k),
                               early, late);
        Floats4 frames[4] = { early, SimdSupport::highHalves (early, early), late,
                              SimdSupport::highHalves (late, late) };
        for (auto& frame : frames)
            frame = shelves.step (frame * gain);
        scatterFrames (frames, channel0 + k, channel1 + k);
    }
    for (; k < numSamples; ++k)
    {
        const auto y = shelves.step (Floats4{ channel0[k], channel1[k], 0.0f, 0.0f } * gain);
        channel0[k] = SimdSupport::lane (y, 0);
        channel1[k] = SimdSupport::lane (y, 1);
    }
    shelves.keep (first, second, -1);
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

    static constexpr int width = (int)Floats4::size;

    bool sample (int i) const noexcept { return std::abs (channel0[i]) > limit || std::abs (channel1[i]) > limit; }

    bool registerFrom (int i) const noexcept
    {
        const Floats4 bound (limit);
        return SimdSupport::any ((SimdSupport::abs (SimdSupport::load<Floats4> (channel0 + i)) > bound) ||
                                 (SimdSupport::abs (SimdSupport::load<Floats4> (channel1 + i)) > bound));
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
    shapeInPlace (historyScratch.data(), historyLength, minimumDrive);
    deEmphasis.processSamples (historyScratch.data(), historyLength);
    emphasisStale = false;
}

void Saturator::shapeOversampled (float* const* channels, int numChannels, int lane, int numSamples) noexcept
{
    auto& oversampler = *oversamplers[static_cast<size_t> (slotForFactor (currentFactor))];
    jassert (lane < numChannels && numSamples <= maximumBlockSize);

    auto* upsampled = oversampler.processSamplesUp (channels, numChannels, numSamples);

    // Only this saturator's lane is shaped; the others ride along unshaped.
    const auto numUpsampled = numSamples * currentFactor;
    constexpr auto stride = PolyphaseOversampler::lanes;
    auto* shaping = shapedLane.data();
    for (int j = 0; j < numUpsampled; ++j)
        shaping[j] = upsampled[j * stride + lane];
    shapeInPlace (shaping, numUpsampled, drive);
    for (int j = 0; j < numUpsampled; ++j)
        upsampled[j * stride + lane] = shaping[j];

    oversampler.processSamplesDown (channels, numChannels, numSamples);
}
