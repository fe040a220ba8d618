/*
 * Tests of the processor's A/B slots: switchSettingsSlot, copySettingsToOtherSlot and loadPreset.
 * They are checked through the live raw parameter values and the value tree that
 * getOtherSettingsSlot returns. The fixture reads values two ways: every parameter, or only those
 * isLeftOutOfPresets does not exclude, because a slot stores only the latter while the rest stay
 * as they are across a switch. The tests cover the starting slots, switching and copying, preset
 * loads with their name and path, the single edit history step each switch or copy leaves, and a
 * rendered glide across a switch.
 */
#include "parameters/ParameterIds.h"
#include "plugin/ChainTestSupport.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/StateProperties.h"
#include "support/BroadcastRecorder.h"

#include <gtest/gtest.h>

// The A/B compare as the navbar drives it, on the processor: two slots of settings, the active one
// being the current parameters.
namespace
{
using namespace ParameterIds;

class SettingsSlotsTest : public ::testing::Test
{
protected:
    // This removes the whole presets folder after each test, including the preset the load test
    // saves.
    ~SettingsSlotsTest() override { juce::File (processor.presetsFolder).deleteRecursively(); }

    // Values are raw, in each parameter's own units, written through ChainTest.
    void set (const juce::String& id, float value) { ChainTest::setRaw (processor, id, value); }
    float raw (const juce::String& id) { return ChainTest::rawValue (processor, id); }

    // Every parameter's value, and those of the sound alone.
    std::vector<float> rawValues (bool soundOnly = false)
    {
        std::vector<float> values;
        // This indexes parameterIds and rawParameterValues together, so the two must stay in the
        // same order.
        for (int i = 0; i < processor.parameterIds.size(); ++i)
            if (!soundOnly || !isLeftOutOfPresets (processor.parameterIds[i]))
                values.push_back (processor.rawParameterValues[i]->load());
        return values;
    }

    // The values the other slot holds, in the order of rawValues (true).
    std::vector<float> otherSlotValues()
    {
        const auto slot = processor.getOtherSettingsSlot();
        std::vector<float> values;
        for (const auto& id : processor.parameterIds)
            if (!isLeftOutOfPresets (id))
                values.push_back ((float)(double)slot.getChildWithProperty ("id", id)["value"]);
        return values;
    }

    // A sound that differs from the defaults in every section.
    void setSoundA()
    {
        set (midInGain, -6.5f);
        set (band ("MidEQBand2", bandGain), 4.25f);
        set (band ("SideEQBand1", bandType), 4.0f);
        set (compressor (0, compressorRatio), 3.7f);
        set (sideDrive, 2.3f);
        set (midPan, -20.0f);
        set (soloSide, 1.0f);
    }

    MoxduovexAudioProcessor processor;
    EditHistory& history = processor.editHistory;
};
} // namespace

TEST_F (SettingsSlotsTest, BothSlotsStartWithTheSameSettings)
{
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
    // Before any switch, the other slot already holds the defaults, which equal the live sound.
    EXPECT_EQ (otherSlotValues(), rawValues (true));
    EXPECT_EQ (processor.getOtherSettingsSlot()[StateProperties::presetName].toString(), "Init");

    // Switching at once changes nothing but the letter.
    const auto before = rawValues();
    processor.switchSettingsSlot();
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (rawValues(), before);
}

TEST_F (SettingsSlotsTest, SwitchingKeepsEachSlotsSoundExactlyAndTheWorkingSettingsAsTheyAre)
{
    setSoundA();
    const auto soundA = rawValues (true);
    // These are the defaults B holds, read before the switch brings them in.
    const auto defaults = otherSlotValues();

    processor.switchSettingsSlot();
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (rawValues (true), defaults);
    EXPECT_EQ (otherSlotValues(), soundA);

    // B gets a sound of its own; the working settings belong to neither slot.
    set (sideOutGain, 3.3f);
    set (band ("MidEQBand4", bandFreq), 0.61f);
    // oversampling, ghostCurves and bypassGlobal are written in B and checked below to survive the
    // switch back to A.
    set (oversampling, 3.0f);
    set (ghostCurves, 0.0f);
    set (bypassGlobal, 1.0f);
    const auto soundB = rawValues (true);

    processor.switchSettingsSlot();
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
    EXPECT_EQ (rawValues (true), soundA);
    EXPECT_EQ (raw (oversampling), 3.0f);
    EXPECT_EQ (raw (ghostCurves), 0.0f);
    EXPECT_EQ (raw (bypassGlobal), 1.0f);

    processor.switchSettingsSlot();
    EXPECT_EQ (rawValues (true), soundB);
}

TEST_F (SettingsSlotsTest, CopyGivesTheOtherSlotTheCurrentSettings)
{
    setSoundA();
    const auto soundA = rawValues (true);

    processor.copySettingsToOtherSlot();
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
    // The copy leaves A active and writes only the other slot.
    EXPECT_EQ (otherSlotValues(), soundA);

    processor.switchSettingsSlot();
    EXPECT_EQ (rawValues (true), soundA);

    // From B, the copy goes to A.
    set (midDrive, 7.0f);
    processor.copySettingsToOtherSlot();
    processor.switchSettingsSlot();
    // midDrive was set to 7 in B and copied, so reading 7 back in A shows that the copy went to A.
    EXPECT_EQ (raw (midDrive), 7.0f);
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
}

TEST_F (SettingsSlotsTest, APresetLoadsIntoTheActiveSlotWithItsName)
{
    setSoundA();
    const auto presetPath = juce::File (processor.presetsFolder).getChildFile ("Bright.moxp").getFullPathName();
    // The preset is saved from slot A's sound, and the file name Bright becomes its name on load.
    ASSERT_TRUE (processor.savePreset (presetPath));
    const auto presetSound = rawValues (true);

    processor.switchSettingsSlot();
    set (midDrive, 9.0f);
    const auto soundB = rawValues (true);

    processor.switchSettingsSlot();
    // A is active again, so the load goes into A.
    ASSERT_TRUE (processor.loadPreset (presetPath));
    EXPECT_EQ (rawValues (true), presetSound);
    EXPECT_EQ (otherSlotValues(), soundB) << "the other slot is left alone";

    processor.switchSettingsSlot();
    EXPECT_EQ (rawValues (true), soundB);
    // B never loaded a preset, so it keeps Init.
    EXPECT_EQ (processor.parameters.state[StateProperties::presetName].toString(), "Init");

    processor.switchSettingsSlot();
    EXPECT_EQ (processor.parameters.state[StateProperties::presetName].toString(), "Bright");
    // The preset's name and path travel with slot A across the switches.
    EXPECT_EQ (processor.parameters.state[StateProperties::presetPath].toString(), presetPath);
}

TEST_F (SettingsSlotsTest, ASwitchOrACopyIsOneStepOfTheEditHistory)
{
    setSoundA();
    // soundA holds every parameter and soundASlot only those a slot stores; the undo checks need
    // both.
    const auto soundA = rawValues();
    const auto soundASlot = rawValues (true);
    const auto slotBefore = otherSlotValues();

    processor.switchSettingsSlot();
    const auto soundB = rawValues();
    EXPECT_EQ (history.getNumUndoSteps(), 1);
    // One switch is one step, named after the slot it goes to.
    EXPECT_EQ (history.getUndoName(), "Switch to B");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (rawValues(), soundA);
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotA);
    // Undo restores the other slot's stored values as well as the live ones.
    EXPECT_EQ (otherSlotValues(), slotBefore);

    ASSERT_TRUE (history.redo());
    EXPECT_EQ (rawValues(), soundB);
    EXPECT_EQ (processor.getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (otherSlotValues(), soundASlot);

    processor.copySettingsToOtherSlot();
    EXPECT_EQ (history.getNumUndoSteps(), 2);
    // A copy is named from source to destination, here from B to A.
    EXPECT_EQ (history.getUndoName(), "Copy B to A");
    ASSERT_TRUE (history.undo());
    // After the copy is undone, A again differs from the live sound of B.
    EXPECT_NE (otherSlotValues(), rawValues (true));
    EXPECT_EQ (rawValues(), soundB);
    ASSERT_TRUE (history.redo());
    EXPECT_EQ (otherSlotValues(), rawValues (true));
}

TEST_F (SettingsSlotsTest, SwitchingGlidesAsAPresetLoadDoes)
{
    // A constant signal through the strip, slot A 24 dB quieter than slot B: the switch must ramp
    // the level over the smoothing time, not jump.
    set (midInGain, -24.0f);
    // The copy gives B all of A before B's gain is raised, so the slots differ only in midInGain.
    processor.copySettingsToOtherSlot();
    processor.switchSettingsSlot();
    set (midInGain, 0.0f);
    // A, the quiet slot, is active again, ready to switch to B partway through the render.
    processor.switchSettingsSlot();

    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    processor.prepareToPlay (rate, blockSize);

    // This is one second, 44100 samples, of a constant 0.5 on both channels.
    juce::AudioBuffer<float> buffer (2, (int)rate);
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, buffer.getNumSamples());

    // The render runs in A up to sample 8192, then switches to B for the rest.
    ChainTest::processInBlocks (processor, buffer, blockSize, 0, 8192);
    processor.switchSettingsSlot();
    ChainTest::processInBlocks (processor, buffer, blockSize, 8192);

    const auto* left = buffer.getReadPointer (0);
    // Sample 8000 is settled in A before the switch, and the last sample, nearly a second later,
    // is settled in B.
    const auto quiet = left[8000];
    const auto loud = left[buffer.getNumSamples() - 1];
    EXPECT_NEAR (juce::Decibels::gainToDecibels (loud / quiet), 24.0f, 0.01f);

    // A jump would cross from a tenth to nine tenths of the way in one sample; the glide takes
    // tens of milliseconds.
    const auto firstAbove = [&] (float fraction)
    {
        // This scans from sample 8000 for the first sample past the given fraction of the way from
        // quiet to loud, and returns the buffer length if none is.
        int i = 8000;
        while (i < buffer.getNumSamples() && left[i] < quiet + fraction * (loud - quiet))
            ++i;
        return i;
    };
    // 0.03 s at 44100 Hz is 1323 samples between the 10% and 90% crossings.
    EXPECT_GT (firstAbove (0.9f) - firstAbove (0.1f), (int)(0.03 * rate));
    processor.releaseResources();
}
