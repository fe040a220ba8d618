/*
 * Checks the global panel of the editor against a real processor: knob captions and pan-knob
 * visibility follow the mid-side or left-right mode, knob read-outs and sizes, the two solo
 * buttons excluding each other, linked knob drags, and where the solo and bypass click areas meet.
 * Each test uses the fixture's processor and a panel built on it with fixed bounds. Parameters are
 * written through PanelTest::setParameter. Some effects of a click or drag reach the parameters
 * only through the message loop, so tests wait with pumpMessagesUntil or pumpMessages before
 * reading them back. The last test compares the rendered panel with reference buttons drawn alone.
 */
#include "editor/global/GlobalPanel.h"
#include "editor/PanelTestSupport.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "state/StateProperties.h"
#include "support/MessagePump.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ParameterIds;

struct GlobalPanelTest : ::testing::Test
{
    // The child bounds checked below are relative to the panel, so only the size 421 x 187 enters
    // them and the offset 566, 339 does not.
    GlobalPanelTest() { panel.setBounds (566, 339, 421, 187); }

    // Wraps the value change in a mouse down and up at the knob's point (30, 25), so the change
    // happens inside a gesture as in a real drag; sendNotificationSync runs the slider's
    // value-change callbacks before setValue returns.
    static void drag (SliderMox& knob, double to)
    {
        knob.mouseDown (RenderTest::mouseEvent (knob, { 30.0f, 25.0f }));
        knob.setValue (to, juce::sendNotificationSync);
        knob.mouseUp (RenderTest::mouseEvent (knob, { 30.0f, 25.0f }));
    }

    // What the editor does on "ModeChanged".
    void applyMode (bool msMode)
    {
        // The words are set before updateModeTexts runs, because the captions checked below are
        // built from them, e.g. "Left" + " In".
        panel.midWord = msMode ? "Mid" : "Left";
        panel.sideWord = msMode ? "Side" : "Right";
        panel.updateModeTexts();
        // Swaps which pan pair is visible; the other knobs are not touched (see the "the others
        // stay" check).
        panel.showPanKnobsFor (msMode);
    }

    // The caption is the knob's label text, which changes with the mode; the knob's component name
    // is checked separately and stays the parameter id.
    juce::String caption (const char* id) { return panel.findKnob (id)->label.getText(); }

    // Declared before the panel so it is constructed first and destroyed last, as the panel is
    // built on it.
    MoxduovexAudioProcessor processor;
    GlobalPanel panel{ processor };
};
} // namespace

TEST_F (GlobalPanelTest, KnobCaptionsFollowTheModeWhileIdentifiersStay)
{
    struct Case
    {
        // Parameter id, which is also the knob's component name.
        const char* id;
        const char* msCaption;
        const char* lrCaption;
    };

    // The left and right pan knobs keep their captions in both modes; all the others swap Mid/Side
    // for Left/Right.
    const Case cases[] = {
        { midInGain, "Mid In", "Left In" },      { sideInGain, "Side In", "Right In" },
        { midDrive, "Mid Drive", "Left Drive" }, { sideDrive, "Side Drive", "Right Drive" },
        { midPan, "Mid Pan", "Left Pan" },       { sidePan, "Side Pan", "Right Pan" },
        { leftPan, "Left Pan", "Left Pan" },     { rightPan, "Right Pan", "Right Pan" },
        { midOutGain, "Mid Out", "Left Out" },   { sideOutGain, "Side Out", "Right Out" },
    };

    // A freshly built panel on a default processor starts in mid-side mode.
    for (const auto& c : cases)
        EXPECT_EQ (caption (c.id), c.msCaption);

    applyMode (false);

    for (const auto& c : cases)
    {
        EXPECT_EQ (caption (c.id), c.lrCaption);
        // Only the visible text changes; lookups by id keep working after a mode switch.
        EXPECT_EQ (panel.findKnob (c.id)->getName(), c.id);
    }

    // Switching back must restore the mid-side captions, not just set them once.
    applyMode (true);
    EXPECT_EQ (caption (sideOutGain), "Side Out");
}

TEST_F (GlobalPanelTest, OnlyThePanKnobsOfTheCurrentModeAreShown)
{
    const auto visible = [this] (const char* id) { return panel.findKnob (id)->isVisible(); };

    // Default mode: the mid and side pans are shown, the left and right pans hidden.
    EXPECT_TRUE (visible (midPan) && visible (sidePan));
    EXPECT_FALSE (visible (leftPan) || visible (rightPan));

    panel.showPanKnobsFor (false);
    EXPECT_FALSE (visible (midPan) || visible (sidePan));
    EXPECT_TRUE (visible (leftPan) && visible (rightPan));
    EXPECT_TRUE (visible (midDrive) && visible (sideOutGain)) << "the others stay";

    // Each pair shares one place.
    EXPECT_EQ (panel.findKnob (leftPan)->getBounds(), panel.findKnob (midPan)->getBounds());
    // The hidden pair occupies the same bounds as the shown pair, so switching modes does not move
    // the layout.
    EXPECT_EQ (panel.findKnob (rightPan)->getBounds(), panel.findKnob (sidePan)->getBounds());

    // A panel opened in L-R mode starts with the L-R pans and captions.
    PanelTest::setParameter (processor, mode, 1.0f);
    // A second panel on the same processor; it must read the mode at construction, without any
    // applyMode call.
    GlobalPanel opened (processor);
    EXPECT_TRUE (opened.findKnob (rightPan)->isVisible());
    EXPECT_FALSE (opened.findKnob (sidePan)->isVisible());
    EXPECT_EQ (opened.findKnob (sideDrive)->label.getText(), "Right Drive");
}

TEST_F (GlobalPanelTest, KnobSettingsAndValueReadOuts)
{
    // Set before the read-out is checked, so the dynamic label must reflect a value written from
    // outside the panel.
    PanelTest::setParameter (processor, midInGain, -3.5f);

    for (const auto* id : { midInGain, sideInGain, midOutGain, sideOutGain })
        EXPECT_EQ (panel.findKnob (id)->getTextValueSuffix(), "dB") << id;

    for (const auto* id : { midDrive, midPan, leftPan })
        EXPECT_EQ (panel.findKnob (id)->getTextValueSuffix(), "") << id;

    // Pan knobs show two decimals and, like the drive knob, no unit suffix.
    EXPECT_EQ (panel.findKnob (midPan)->getNumDecimalPlacesToDisplay(), 2);
    // The read-out has no space between value and unit: -3.5 becomes "-3.5dB".
    EXPECT_EQ (panel.findKnob (midInGain)->labelDynamic.getText(), "-3.5dB");
    EXPECT_EQ (panel.findKnob (sideDrive)->getWidth(), 70);
    // The side drive knob is centred in the same column as the mid drive knob.
    EXPECT_EQ (panel.findKnob (sideDrive)->getBounds().getCentreX(),
               panel.findKnob (midDrive)->getBounds().getCentreX());
}

TEST_F (GlobalPanelTest, SoloButtonsExcludeEachOther)
{
    // Index 0 is the mid channel, 1 the side channel, matching soloMid and soloSide below.
    auto& midSolo = panel.getSoloButton (0);
    auto& sideSolo = panel.getSoloButton (1);

    // A parameter written from outside must show on the button.
    PanelTest::setParameter (processor, soloSide, 1.0f);
    ASSERT_TRUE (sideSolo.getToggleState());

    // A click toggles the button through the framework's own path.
    midSolo.triggerClick();
    // The toggle and its parameter change go through the message loop, so the test waits until the
    // button reads on before checking the parameters.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return midSolo.getToggleState(); }));
    // Turning mid solo on clears side solo in both the parameter and the button.
    EXPECT_EQ (PanelTest::parameterValue (processor, soloMid), 1.0f);
    EXPECT_EQ (PanelTest::parameterValue (processor, soloSide), 0.0f);
    EXPECT_FALSE (sideSolo.getToggleState());

    sideSolo.triggerClick();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return sideSolo.getToggleState(); }));
    EXPECT_EQ (PanelTest::parameterValue (processor, soloMid), 0.0f);
    EXPECT_EQ (PanelTest::parameterValue (processor, soloSide), 1.0f);

    // Switching a solo off leaves the other alone; bypass buttons take no part.
    sideSolo.triggerClick();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return !sideSolo.getToggleState(); }));
    // Mid solo is forced on directly so the bypass click below can be checked for leaving it
    // untouched.
    PanelTest::setParameter (processor, soloMid, 1.0f);
    panel.getBypassButton (1).triggerClick();
    // Clicking side bypass sets bypassSide but must not clear soloMid.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return panel.getBypassButton (1).getToggleState(); }));
    EXPECT_EQ (PanelTest::parameterValue (processor, bypassSide), 1.0f);
    EXPECT_EQ (PanelTest::parameterValue (processor, soloMid), 1.0f);
}

TEST_F (GlobalPanelTest, RestoringBothSolosLeavesThemBoth)
{
    // A project saved with both solos on (the last switched decides in the audio) must come back
    // as it was while the editor is open.
    PanelTest::setParameter (processor, soloMid, 1.0f);
    // Both set directly, bypassing the buttons' exclusion.
    PanelTest::setParameter (processor, soloSide, 1.0f);
    // Gives any queued exclusion handling 30 rounds of the message loop to run; neither solo may
    // be cleared by it.
    TestSupport::pumpMessages (30);

    EXPECT_EQ (PanelTest::parameterValue (processor, soloMid), 1.0f);
    EXPECT_EQ (PanelTest::parameterValue (processor, soloSide), 1.0f);
    EXPECT_TRUE (panel.getSoloButton (0).getToggleState());
    EXPECT_TRUE (panel.getSoloButton (1).getToggleState());
}

TEST_F (GlobalPanelTest, LinkedDragMovesThePartnerTheSameWay)
{
    struct Case
    {
        // Shown in failure messages to tell the cases apart.
        const char* name;
        const char* dragged;
        const char* partner;
        // Values in each parameter's own units, not normalised.
        double draggedFrom, draggedTo;
        double partnerFrom, partnerTo;
    };

    // The partner moves by the dragged knob's delta: -60 to -50 is +10, so 70 becomes 80, while 95
    // + 10 = 105 is clamped to 100; -6 moves 2 to -4; +2 moves 0 to 2.
    const Case cases[] = {
        { "pans in the same direction, not mirrored", leftPan, rightPan, -60.0, -50.0, 70.0, 80.0 },
        { "partner clamped at its range", leftPan, rightPan, -60.0, -50.0, 95.0, 100.0 },
        { "from channel 1", sideOutGain, midOutGain, 0.0, -6.0, 2.0, -4.0 },
        { "drive", midDrive, sideDrive, 1.0, 3.0, 0.0, 2.0 },
    };

    // Links the knobs through the state tree property that the panel reads.
    processor.parameters.state.setProperty (StateProperties::knobsLinked, StateProperties::linked, nullptr);

    for (const auto& c : cases)
    {
        // Both start values are written through the parameters, so the knobs pick them up before
        // the drag.
        PanelTest::setParameter (processor, c.dragged, (float)c.draggedFrom);
        PanelTest::setParameter (processor, c.partner, (float)c.partnerFrom);

        drag (*panel.findKnob (c.dragged), c.draggedTo);

        // The partner knob has its new value as soon as drag returns; its parameter may follow
        // only through the message loop, waited for with a limit of 500.
        EXPECT_DOUBLE_EQ (panel.findKnob (c.partner)->getValue(), c.partnerTo) << c.name;
        EXPECT_TRUE (TestSupport::pumpMessagesUntil (
            [&] { return PanelTest::parameterValue (processor, c.partner) == (float)c.partnerTo; }, 500))
            << c.name;
    }

    // With the link off, a drag must leave the partner alone.
    processor.parameters.state.setProperty (StateProperties::knobsLinked, StateProperties::unlinked, nullptr);
    drag (*panel.findKnob (midPan), 20.0);
    TestSupport::pumpMessages (30);
    // midPan's partner sidePan, never set in this test, must stay at 0.0.
    EXPECT_EQ (PanelTest::parameterValue (processor, sidePan), 0.0f);
}

// The solo and bypass letters of a row stand 18 px apart in buttons 24 px high: their click areas
// split the space between the letters at the middle, so a click just under "S" solos and never
// bypasses, while each letter stays where a 14 x 24 button at its published place draws it.
TEST_F (GlobalPanelTest, SoloAndBypassClickAreasMeetWithoutOverlap)
{
    // The panel is rendered with the default look that ScopedDefaultLook sets up for this scope.
    RenderTest::ScopedDefaultLook defaultLook;
    panel.setVisible (true);
    const auto picture = RenderTest::render (panel);

    // Where a button of the published size draws its letter, in panel coordinates.
    const auto letterAt = [] (const char* text, juce::Rectangle<int> place)
    {
        // A reference button with the centred text-only look and a 12 px text cap, sized like the
        // published place, shows where a button of that size draws its letter.
        LookAndFeelTextOnlyButtonCentered look;
        look.maxTextHeight = 12.0f;
        juce::TextButton reference (text);
        reference.setLookAndFeel (&look);
        reference.setSize (place.getWidth(), place.getHeight());
        const auto ink = RenderTest::inkBounds (RenderTest::render (reference));
        // Detached before the local look and button go out of scope.
        reference.setLookAndFeel (nullptr);
        // The ink is found in the button's own coordinates and shifted by the place's top-left
        // into panel coordinates.
        return ink + place.getPosition();
    };

    // Where the panel draws a button's letter: the pixels that differ from the panel's fill.
    const auto drawnLetter = [&picture] (juce::Rectangle<int> area)
    {
        // Union of every pixel that differs from colourPanel; it stays empty if the area holds no
        // ink.
        juce::Rectangle<int> ink;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (picture.getPixelAt (x, y) != colourPanel)
                    ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
        return ink;
    };

    const struct
    {
        int channel;
        // Published places stand 18 px apart but are 24 px high, so they overlap by 6 px, e.g. 46
        // + 24 = 70 against 64; the real buttons must not.
        juce::Rectangle<int> soloPlace, bypassPlace;
    } rows[] = { { 0, { 397, 46, 14, 24 }, { 397, 64, 14, 24 } }, { 1, { 397, 116, 14, 24 }, { 397, 134, 14, 24 } } };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.channel);
        auto& solo = panel.getSoloButton (row.channel);
        auto& bypass = panel.getBypassButton (row.channel);

        // The actual buttons do not overlap, and the next check requires them to touch, so every
        // pixel between the letters belongs to one of them.
        EXPECT_FALSE (solo.getBounds().intersects (bypass.getBounds()));
        EXPECT_EQ (solo.getBottom(), bypass.getY()) << "no gap between them either";

        const auto soloLetter = letterAt ("S", row.soloPlace);
        const auto bypassLetter = letterAt ("B", row.bypassPlace);
        // Despite the changed bounds, each letter is drawn exactly where the published-size button
        // would draw it.
        EXPECT_EQ (drawnLetter (solo.getBounds()), soloLetter);
        EXPECT_EQ (drawnLetter (bypass.getBounds()), bypassLetter);

        // From the top of "S" down to the bottom of "B", a click goes to the nearer letter; the
        // pixel rows within a pixel of the middle between them may go either way.
        const auto x = soloLetter.getCentreX();
        // Worked in floating point, so the middle can fall on a half pixel.
        const auto middle = (soloLetter.toFloat().getCentreY() + bypassLetter.toFloat().getCentreY()) / 2.0f;
        for (int y = soloLetter.getY(); y < bypassLetter.getBottom(); ++y)
        {
            // Distance from the middle of pixel row y; rows with |distance| <= 1 are skipped. For
            // a middle of 67.0, row 65 gives -1.5 and must hit solo, row 68 gives +1.5 and must
            // hit bypass, and rows 66 and 67 are not checked.
            const auto distance = (float)y + 0.5f - middle;
            if (std::abs (distance) > 1.0f)
            {
                // The cast gives both arms of the conditional the same pointer type.
                EXPECT_EQ (panel.getComponentAt (x, y), distance < 0.0f ? (juce::Component*)&solo : &bypass)
                    << "y " << y;
            }
        }
    }
}
