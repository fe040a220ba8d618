#include "dsp/strip/ControlGrid.h"

#include "dsp/strip/PanLaw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The grid counts from its preparation: however the samples are cut, a tick falls exactly where
// the count reaches a multiple of the interval.
TEST (ControlGrid, TicksFallOnMultiplesOfTheIntervalWhateverTheCuts)
{
    ControlGrid grid;
    grid.prepare (48000.0);
    ASSERT_EQ (grid.getInterval(), 56);
    EXPECT_TRUE (grid.isAtTick());

    juce::Random random (3);
    int position = 0;
    std::vector<int> ticks;
    while (position < 20000)
    {
        // A block of any length, cut at the ticks as the strip cuts it.
        for (int block = 1 + random.nextInt (300); block > 0;)
        {
            const auto length = grid.lengthToNextTick (block);
            position += length;
            block -= length;
            if (grid.advance (length))
                ticks.push_back (position);
        }
    }

    ASSERT_EQ ((int)ticks.size(), position / 56);
    for (size_t k = 0; k < ticks.size(); ++k)
        EXPECT_EQ (ticks[k], 56 * (int)(k + 1));
}

TEST (ControlGrid, ASettingIsTakenUpAtATickAndGlidesOneStepPerTick)
{
    SettingsMailbox mailbox;
    StereoEq eq;
    ControlGrid grid;
    grid.prepare (48000.0);
    grid.jumpToTargets (mailbox, eq);
    EXPECT_FALSE (grid.isGliding (mailbox));
    const auto untouchedBand = eq.getCoefficients (0, 1);
    const auto band = eq.getCoefficients (1, 2);

    mailbox.setInputGainDb (0, -12.0f);
    mailbox.setEqBandGainDb (1, 2, 6.0f);
    EXPECT_TRUE (grid.isGliding (mailbox));

    // Between ticks the values stand.
    TickValues values;
    grid.valuesNow (true, values);
    EXPECT_EQ (values.inputGain[0], 1.0f);

    // About 100 ms of ticks, 85 at 48 kHz: each one step of the glide, the band designed anew.
    const int steps = (int)std::floor (0.1 / 56 * 48000.0);
    for (int tick = 1; tick <= steps; ++tick)
    {
        grid.tick (mailbox, eq, true, values);
        ASSERT_NEAR (grid.getInputGainDb (0), -12.0f * (float)tick / (float)steps, 1.0e-4f) << tick;
    }

    EXPECT_EQ (values.inputGain[0], juce::Decibels::decibelsToGain (-12.0f));
    EXPECT_NE (eq.getCoefficients (1, 2).b0, band.b0);
    EXPECT_EQ (eq.getCoefficients (0, 1).b0, untouchedBand.b0);

    // One more tick finds everything at rest.
    grid.tick (mailbox, eq, true, values);
    EXPECT_FALSE (grid.isGliding (mailbox));
}

TEST (ControlGrid, PansBecomeSharesOfTheModeInUse)
{
    SettingsMailbox mailbox;
    mailbox.setMidSidePanPercent (0, 40.0f);
    mailbox.setMidSidePanPercent (1, -25.0f);
    mailbox.setLeftInputPanPercent (-70.0f);
    mailbox.setRightInputPanPercent (10.0f);

    StereoEq eq;
    ControlGrid grid;
    grid.prepare (44100.0);
    grid.jumpToTargets (mailbox, eq);

    for (const bool midSide : { true, false })
    {
        TickValues values;
        grid.valuesNow (midSide, values);
        const auto shares =
            midSide ? PanLaw::panMidSide (1.0f, 1.0f, 40.0f, -25.0f) : PanLaw::panLeftRight (1.0f, 1.0f, -70.0f, 10.0f);
        EXPECT_EQ (values.toLeft[0], shares.channel0Left) << midSide;
        EXPECT_EQ (values.toRight[0], shares.channel0Right) << midSide;
        EXPECT_EQ (values.toLeft[1], shares.channel1Left) << midSide;
        EXPECT_EQ (values.toRight[1], shares.channel1Right) << midSide;
    }
}
