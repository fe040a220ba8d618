/*
 * Runs the strip's control clock. Samples are counted into fixed intervals, and at each tick the
 * glides take up new mailbox targets when its version changed and move one step. Any EQ band whose
 * settings moved gets fresh coefficients in the StereoEq. valuesNow turns the glides into linear
 * gains, mix fractions and pan shares, cached while nothing moves. prepare must come first, since
 * it sets the interval and the glide lengths; the caller then drives advance and, at each tick,
 * tick.
 */
#include "dsp/strip/ControlGrid.h"

#include "dsp/core/FrequencyAxis.h"
#include "dsp/eq/EqBandDesign.h"
#include "dsp/strip/PanLaw.h"

#include <cmath>

namespace
{
constexpr double glideSeconds = 0.1;

float gainOf (float decibels) noexcept { return juce::Decibels::decibelsToGain (decibels); }
} // namespace

void ControlGrid::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // At 44100 Hz this is ceil(51) = 51 samples; at 96000 Hz, 96000 / 44100 * 51 = 111.02 gives
    // 112, so the interval stays near 1.16 ms and is never shorter.
    interval = (int)std::ceil (sampleRate / 44100.0 * 51.0);
    phase = 0;

    // Glides move once per tick.
    const auto glideSteps = (int)std::floor ((glideSeconds / interval) * sampleRate);
    // Glide length counted in ticks: at 44100 Hz, floor(0.1 / 51 * 44100) = floor(86.47) = 86
    // steps, or 86 * 51 = 4386 samples, about 99.5 ms.
    forEachGainAndPan ([glideSteps] (Glide& glide) { glide.reset (glideSteps); });
    for (auto& channelBands : bands)
        for (auto& band : channelBands)
            for (auto* glide : { &band.position, &band.q, &band.gainDb })
                glide->reset (glideSteps);
}

bool ControlGrid::advance (int length) noexcept
{
    // Reaching the interval means the counted samples end on a tick, and counting restarts from
    // it.
    phase += length;
    if (phase < interval)
        return false;

    phase = 0;
    return true;
}

template <typename Function>
void ControlGrid::forEachGainAndPan (Function&& function)
{
    for (auto* glides : { &inputGain, &makeup, &mix, &outputGain, &midSidePan })
        for (auto& glide : *glides)
            function (glide);
    function (leftInputPan);
    function (rightInputPan);
}

void ControlGrid::jumpToTargets (const SettingsMailbox& mailbox, StereoEq& eq) noexcept
{
    // The version is read before the targets, so a change published after this read still differs
    // at the next tick and is taken up then.
    versionTakenUp = mailbox.glideVersion();
    takeUpTargets (mailbox);

    forEachGainAndPan ([] (Glide& glide) { glide.setCurrentAndTargetValue (glide.getTargetValue()); });
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < SettingsMailbox::bandsPerChannel; ++b)
        {
            auto& band = bands[(size_t)c][(size_t)b];
            for (auto* glide : { &band.position, &band.q, &band.gainDb })
                glide->setCurrentAndTargetValue (glide->getTargetValue());
            designBand (eq, c, b);
        }

    // Every glide now sits at its target, so ticks need no stepping until the version changes
    // again.
    anyGliding = false;
    // Forces valuesNow to recompute from the jumped values rather than return the stale cache.
    lastValuesValid = false;
}

void ControlGrid::takeUpTargets (const SettingsMailbox& mailbox) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        const auto i = (size_t)c;
        inputGain[i].setTargetValue (mailbox.inputGainDb (c));
        makeup[i].setTargetValue (mailbox.makeupGainDb (c));
        mix[i].setTargetValue (mailbox.mixPercent (c));
        outputGain[i].setTargetValue (mailbox.outputGainDb (c));
        midSidePan[i].setTargetValue (mailbox.midSidePanPercent (c));

        for (int b = 0; b < SettingsMailbox::bandsPerChannel; ++b)
        {
            auto& band = bands[i][(size_t)b];
            band.position.setTargetValue (mailbox.bandPosition (c, b));
            band.q.setTargetValue (mailbox.bandQ (c, b));
            band.gainDb.setTargetValue (mailbox.bandGainDb (c, b));
            band.type = mailbox.bandType (c, b);
        }
    }

    leftInputPan.setTargetValue (mailbox.leftInputPanPercent());
    rightInputPan.setTargetValue (mailbox.rightInputPanPercent());
}

void ControlGrid::tick (const SettingsMailbox& mailbox, StereoEq& eq, bool midSide, TickValues& values) noexcept
{
    if (const auto version = mailbox.glideVersion(); version != versionTakenUp)
    {
        versionTakenUp = version;
        takeUpTargets (mailbox);
        // Set even if the new targets equal the old ones; the first stepGlides then finds nothing
        // moving and clears it.
        anyGliding = true;
    }

    // At rest the glides would only hand back their targets.
    if (anyGliding)
    {
        lastValuesValid = false;
        anyGliding = stepGlides (eq);
    }

    valuesNow (midSide, values);
}

bool ControlGrid::stepGlides (StereoEq& eq) noexcept
{
    bool moving = false;
    const auto step = [&moving] (Glide& glide)
    {
        // One step per tick; isSmoothing turns false once a glide has reached its target.
        glide.getNextValue();
        moving = moving || glide.isSmoothing();
    };

    forEachGainAndPan (step);
    for (int c = 0; c < 2; ++c)
        for (int b = 0; b < SettingsMailbox::bandsPerChannel; ++b)
        {
            auto& band = bands[(size_t)c][(size_t)b];
            step (band.position);
            step (band.q);
            step (band.gainDb);
            // Bands are designed only when their current values differ from the last design, so a
            // gain glide alone costs no band designs.
            if (band.movedSinceDesign())
                designBand (eq, c, b);
        }

    return moving;
}

bool ControlGrid::Band::movedSinceDesign() const noexcept
{
    // designedType starts empty, so the first check after prepare always reports a move and every
    // band gets designed once.
    return type != designedType || position.getCurrentValue() != designedPosition || q.getCurrentValue() != designedQ ||
           gainDb.getCurrentValue() != designedGainDb;
}

void ControlGrid::designBand (StereoEq& eq, int channel, int band) noexcept
{
    auto& b = bands[(size_t)channel][(size_t)band];
    b.designedType = b.type;
    b.designedPosition = b.position.getCurrentValue();
    b.designedQ = b.q.getCurrentValue();
    b.designedGainDb = b.gainDb.getCurrentValue();

    // The band's position is a point on the frequency axis, mapped to Hz before design.
    const auto frequency = (float)FrequencyAxis::positionToFrequency ((double)b.designedPosition);
    eq.setCoefficients (
        channel, band,
        EqBandDesign::makeAudioCoefficients (*b.designedType, frequency, b.designedQ, b.designedGainDb, sampleRate));
}

void ControlGrid::valuesNow (bool midSide, TickValues& values) noexcept
{
    // The cache is tied to the midSide flag because the pan shares come from a different law in
    // each mode.
    if (lastValuesValid && lastMidSide == midSide)
    {
        values = lastValues;
        return;
    }

    for (size_t c = 0; c < 2; ++c)
    {
        values.inputGain[c] = gainOf (inputGain[c].getCurrentValue());
        values.makeupGain[c] = gainOf (makeup[c].getCurrentValue());
        // Percent to fraction: a mix of 50 gives 0.5.
        values.mix[c] = mix[c].getCurrentValue() * 0.01f;
        values.outputGain[c] = gainOf (outputGain[c].getCurrentValue());
    }

    // The pan law as shares: each channel's sample times its share gives its contribution.
    const auto ms = PanLaw::panMidSide (1.0f, 1.0f, midSidePan[0].getCurrentValue(), midSidePan[1].getCurrentValue());
    const auto lr = PanLaw::panLeftRight (1.0f, 1.0f, leftInputPan.getCurrentValue(), rightInputPan.getCurrentValue());
    // With unit inputs, each pan law's outputs are the shares each channel contributes to left and
    // right.
    const auto& shares = midSide ? ms : lr;
    values.toLeft[0] = shares.channel0Left;
    values.toRight[0] = shares.channel0Right;
    values.toLeft[1] = shares.channel1Left;
    values.toRight[1] = shares.channel1Right;

    // Cached until a glide step or a jump clears lastValuesValid.
    lastValues = values;
    lastMidSide = midSide;
    lastValuesValid = true;
}
