#include "dsp/strip/SettingsMailbox.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

// A control tick reads the gliding settings only when the version moved: a setting that glides
// (or waits for a tick, as a band's type) must move it, or it would never arrive; the switches and
// the drive, taken up every block, must not, or every block would evaluate its ticks.
namespace
{
struct Case
{
    const char* what;
    std::function<void (SettingsMailbox&)> set;
    bool movesVersion;
};

std::vector<Case> settingCases()
{
    return {
        { "input gain", [] (SettingsMailbox& m) { m.setInputGainDb (1, -6.0f); }, true },
        { "band type", [] (SettingsMailbox& m) { m.setEqBandType (0, 3, EqBands::Type::lowPass); }, true },
        { "band position", [] (SettingsMailbox& m) { m.setEqBandPosition (1, 0, 0.2f); }, true },
        { "band q", [] (SettingsMailbox& m) { m.setEqBandQ (0, 1, 4.0f); }, true },
        { "band gain", [] (SettingsMailbox& m) { m.setEqBandGainDb (1, 2, 3.0f); }, true },
        { "makeup", [] (SettingsMailbox& m) { m.setCompressorMakeupGainDb (0, 4.0f); }, true },
        { "mix", [] (SettingsMailbox& m) { m.setCompressorMixPercent (1, 40.0f); }, true },
        { "output gain", [] (SettingsMailbox& m) { m.setOutputGainDb (0, -3.0f); }, true },
        { "M-S pan", [] (SettingsMailbox& m) { m.setMidSidePanPercent (1, 20.0f); }, true },
        { "left input pan", [] (SettingsMailbox& m) { m.setLeftInputPanPercent (-50.0f); }, true },
        { "right input pan", [] (SettingsMailbox& m) { m.setRightInputPanPercent (50.0f); }, true },
        { "mode", [] (SettingsMailbox& m) { m.setMidSideMode (false); }, false },
        { "band bypass", [] (SettingsMailbox& m) { m.setEqBandBypassed (0, 0, true); }, false },
        { "EQ bypass", [] (SettingsMailbox& m) { m.setEqBypassed (1, true); }, false },
        { "dynamics", [] (SettingsMailbox& m) { m.setCompressorDynamics (0, -20.0f, 4.0f, 5.0f, 50.0f, 6.0f); },
          false },
        { "compressor bypass", [] (SettingsMailbox& m) { m.setCompressorBypassed (0, true); }, false },
        { "drive", [] (SettingsMailbox& m) { m.setDriveAmount (1, 5.0f); }, false },
        { "channel bypass", [] (SettingsMailbox& m) { m.setChannelBypassed (1, true); }, false },
        { "solo", [] (SettingsMailbox& m) { m.setSoloed (true, false); }, false },
        { "global bypass", [] (SettingsMailbox& m) { m.setBypassed (true); }, false },
    };
}
} // namespace

TEST (SettingsMailbox, GlidingSettingsMoveTheVersionAndTheOthersDoNot)
{
    SettingsMailbox mailbox;
    for (const auto& c : settingCases())
    {
        const auto before = mailbox.glideVersion();
        std::thread ([&] { c.set (mailbox); }).join();
        EXPECT_EQ (mailbox.glideVersion() != before, c.movesVersion) << c.what;
    }

    // What was set reads back, on this thread.
    const auto settings = mailbox.read();
    EXPECT_FALSE (settings.midSide);
    EXPECT_EQ (settings.inputGainDb[1], -6.0f);
    EXPECT_EQ (settings.bandType[0][3], EqBands::Type::lowPass);
    EXPECT_EQ (settings.bandQ[0][1], 4.0f);
    EXPECT_TRUE (settings.bandBypassed[0][0]);
    EXPECT_EQ (settings.compressorDynamics[0].thresholdDb, -20.0f);
    EXPECT_EQ (settings.compressorDynamics[0].kneeWidthDb, 6.0f);
    EXPECT_EQ (settings.driveAmount[1], 5.0f);
    EXPECT_EQ (settings.leftInputPanPercent, -50.0f);
    EXPECT_EQ (settings.eqBypass[1], 1.0f);
    EXPECT_EQ (settings.soloGain[0], 1.0f);
    EXPECT_EQ (settings.soloGain[1], 0.0f);
    EXPECT_EQ (settings.globalBypass, 1.0f);
}

TEST (SettingsMailbox, StartsNeutralWithBothChannelsHeard)
{
    const auto settings = SettingsMailbox().read();
    EXPECT_TRUE (settings.midSide);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (settings.mixPercent[(size_t)c], 100.0f);
        EXPECT_EQ (settings.soloGain[(size_t)c], 1.0f);
        EXPECT_EQ (settings.compressorDynamics[(size_t)c].ratio, 1.0f);
        EXPECT_EQ (settings.bandType[(size_t)c][0], EqBands::Type::peak);
    }
    EXPECT_EQ (settings.leftInputPanPercent, -100.0f);
    EXPECT_EQ (settings.rightInputPanPercent, 100.0f);
}

TEST (SettingsMailbox, SoloedChannelsAreHeardAndBothSoloedPlaysBoth)
{
    using Targets = std::pair<float, float>;
    EXPECT_EQ (SettingsMailbox::soloGainTargets (false, false), Targets (1.0f, 1.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (true, false), Targets (1.0f, 0.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (false, true), Targets (0.0f, 1.0f));
    EXPECT_EQ (SettingsMailbox::soloGainTargets (true, true), Targets (1.0f, 1.0f));
}

TEST (SettingsMailbox, AJumpRequestIsTakenOnce)
{
    SettingsMailbox mailbox;
    EXPECT_FALSE (mailbox.takeJumpRequest());
    std::thread ([&] { mailbox.requestJumpToTargets(); }).join();
    EXPECT_TRUE (mailbox.takeJumpRequest());
    EXPECT_FALSE (mailbox.takeJumpRequest());
}
