/*
 * Tests undo and redo through a shown editor. Each user action is driven at the component level:
 * knob drags, typed values, wheel turns, double-clicks, button clicks, popup choices, dot and
 * Q-handle drags, preset loads, and A/B switches or copies. Each must add one named history step,
 * and undo and redo must restore exactly the parameter values and session seen before and after
 * it. The fixture opens the editor in a headless window before each test and removes the presets
 * folder afterwards. settle pumps messages so processor changes reach the panels before anything
 * is read. Further tests cover the navbar's undo and redo buttons and keys, the history outliving
 * the editor, host automation and restored states staying out of the history, the A/B controls,
 * and where the new navbar controls sit.
 */
#include "editor/EditorTestSupport.h"
#include "editor/look/Palette.h"
#include "state/StateProperties.h"
#include "support/FindChild.h"

#include <gtest/gtest.h>

#include <functional>

// Undo and redo through the editor, as the user acts: every kind of action is one step that puts
// back exactly what it moved, and the navbar's buttons and keys follow the history.
namespace
{
using EditorTest::bandID;
using namespace ParameterIds;

class UndoRedoTest : public EditorTest::EditorFixture
{
protected:
    void SetUp() override { openShownEditor(); }

    // In a window that counts as on screen, where a value label's editor may take the focus.
    void openShownEditor()
    {
        // The editor must sit in a visible window so that typeInto can get a text editor from a
        // value label.
        window.addAndMakeVisible (openEditor());
        TestSupport::pumpMessages (30);
    }

    void TearDown() override
    {
        // The editor goes first and its pending messages are pumped before the presets folder is
        // deleted. This also removes files written by writePreset, so they cannot reach later
        // tests.
        editor.reset();
        TestSupport::pumpMessages (20);
        juce::File (processor->presetsFolder).deleteRecursively();
    }

    // Lets the processor's broadcasts reach the panels.
    static void settle() { TestSupport::pumpMessages (30); }

    void link (bool linked)
    {
        // Linked cases expect their action to move more than one parameter (2 or 4 in the table).
        processor->parameters.state.setProperty (StateProperties::knobsLinked,
                                                 linked ? StateProperties::linked : StateProperties::unlinked, nullptr);
    }

    std::vector<float> rawValues() const
    {
        std::vector<float> values;
        // The vector follows the order of rawParameterValues. The final check indexes it by
        // parameterIds, so the two are taken to share one order.
        for (auto* raw : processor->rawParameterValues)
            values.push_back (raw->load());
        return values;
    }

    // What an undo puts back besides the parameters: the A/B slots and the preset's name.
    juce::String session() const
    {
        // Joins the active slot, the other slot's XML and the preset name, so a single string
        // comparison checks all three.
        return juce::String (processor->getActiveSettingsSlot()) + processor->getOtherSettingsSlot().toXmlString() +
               processor->parameters.state[StateProperties::presetName].toString();
    }

    juce::Button& navbarButton (const juce::String& name) { return *findChild<juce::Button> (editor->navbar, name); }

    EQPanel& mid() { return editor->midEQPanel; }
    SliderMox& eqKnob (int bandNumber, int field)
    {
        // Knobs are stored band by band, with bandFreq at offset 0. Band 2's gain is at
        // knobsPerBand + (bandGain - bandFreq).
        return *mid().knobs[(bandNumber - 1) * EQPanel::knobsPerBand + field - bandFreq];
    }

    // A drag as the slider sees it: pressed, moved through several values, released.
    static void dragKnob (SliderMox& knob, std::initializer_list<double> values)
    {
        const juce::Point<float> centre (30.0f, 25.0f);
        // The press before the value changes and the release after them make every setValue one
        // gesture. The table expects the three values 2, 5 and 4.5 to give one step.
        knob.mouseDown (RenderTest::mouseEvent (knob, centre, juce::ModifierKeys::leftButtonModifier));
        for (auto value : values)
            knob.setValue (value, juce::sendNotificationSync);
        knob.mouseUp (RenderTest::mouseEvent (knob, centre));
    }

    // Turns of the wheel a few milliseconds apart, as separate events.
    static void turnWheel (juce::Component& c, int turns, float delta)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = delta;
        const auto start = juce::Time::getCurrentTime();

        for (int i = 0; i < turns; ++i)
        {
            // The turns are stamped 5 ms apart (5, 10, 15, 20 ms for four turns), and a whole
            // series is expected to make a single step.
            const auto time = start + juce::RelativeTime::milliseconds (5 * (i + 1));
            const juce::Point<float> centre (7.0f, 7.0f);
            const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation,
                                          juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                          juce::MouseInputSource::defaultTiltY, &c, &c, time, centre, time, 0, false);
            c.mouseWheelMove (event, wheel);
            // The display catches up between turns, as it does between real wheel events.
            TestSupport::pumpMessages (5);
        }
    }

    // A dot pressed, dragged through a few places and released.
    static void dragDot (juce::Component& dot, std::initializer_list<juce::Point<int>> moves)
    {
        const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
        const juce::Point<float> grab (7.0f, 7.0f);
        dot.mouseDown (RenderTest::mouseEvent (dot, grab, leftButton));
        const auto start = dot.getPosition();
        for (auto move : moves)
            dot.mouseDrag (
                RenderTest::mouseEvent (dot, grab + (start + move - dot.getPosition()).toFloat(), leftButton));
        dot.mouseUp (RenderTest::mouseEvent (dot, grab));
    }

    // What the user does to type a value: double-click the read-out, type, press return.
    static void typeInto (SliderMox& knob, const juce::String& text)
    {
        knob.labelDynamic.showEditor();
        // The read-out's editor only opens while the editor is shown, which openShownEditor
        // ensures.
        ASSERT_NE (knob.labelDynamic.getCurrentTextEditor(), nullptr);
        knob.labelDynamic.getCurrentTextEditor()->setText (text, false);
        // Passing false keeps the typed text, so it is committed as the new value.
        knob.labelDynamic.hideEditor (false);
    }

    juce::File writePreset (const juce::String& name, const juce::String& xml)
    {
        auto file = juce::File (processor->presetsFolder).getChildFile (name + ".moxp");
        file.replaceWithText (xml);
        return file;
    }

    EditHistory& history() { return processor->editHistory; }

    RenderTest::HeadlessWindow window{ { 0, 0, 987, 526 } };
};

// One row of the action table. A parametersMoved of -1 means only "more than two", for loads that
// move many parameters.
struct ActionCase
{
    const char* what;
    bool linked;
    std::function<void()> prepare; // host changes before the action, which are not recorded
    std::function<void()> act;
    juce::String stepName;
    int parametersMoved;
};
} // namespace

TEST_F (UndoRedoTest, EveryKindOfActionIsOneStepThatUndoesAndRedoesExactly)
{
    auto& global = editor->globalPanel;
    auto& compressors = editor->compressorPanel;
    auto& display = mid().filterVis;

    // The cases run in order on one editor and build on each other. The dot reset expects the Q
    // the handle drag left, and the A/B switch relies on the preset load before it.
    const ActionCase cases[] = {
        { "knob drag", false, nullptr,
          [&] {
              dragKnob (eqKnob (2, bandGain), { 2.0, 5.0, 4.5 });
          },
          "Mid EQ Band 2 Gain", 1 },
        { "typed value", false, nullptr, [&] { typeInto (*global.findKnob (sideInGain), "-4"); }, "Side In Gain", 1 },
        { "wheel turns", false, nullptr, [&] { turnWheel (*global.findKnob (midDrive), 4, 0.1f); }, "Mid Drive", 1 },
        { "double-click reset of a knob", false, [&] { setFromHost (sideOutGain, 5.0f); },
          [&]
          {
              auto& knob = *global.findKnob (sideOutGain);
              knob.mouseDoubleClick (RenderTest::mouseEvent (knob, { 30.0f, 25.0f }, {}, 2));
          },
          "Side Out Gain", 1 },
        { "button click", false, nullptr, [&] { mid().bandBypassButtons[2]->triggerClick(); }, "Mid EQ Band 3 Bypass",
          1 },
        { "global bypass", false, nullptr, [&] { navbarButton ("BypassButton").triggerClick(); }, "Bypass", 1 },
        { "mode switch", false, nullptr, [&] { editor->modeSwitch->triggerClick(); }, "Mode", 1 },
        { "solo switching the other off", false, [&] { setFromHost (soloMid, 1.0f); },
          [&] { global.getSoloButton (1).triggerClick(); }, "Solo Side", 2 },
        { "filter-type choice", false, nullptr,
          [&]
          {
              auto popup = mid().createTypePopup (1);
              popup->buttonClicked (findChild<juce::Button> (*popup, "curveHighPassButton"));
          },
          "Mid EQ Band 2 Type", 1 },
        { "dot drag", false, nullptr,
          [&] {
              dragDot (*display.dots[1], { { 10, -5 }, { 30, -20 }, { 25, -30 } });
          },
          "Mid EQ Band 2", 2 },
        { "Q-handle drag", false, nullptr,
          [&] {
              EditorTest::drag (display.qHandles[0]->left, { 30, 0 });
          },
          "Mid EQ Band 1 Q", 1 },
        { "linked knob drag", true, nullptr,
          [&] {
              // The index compressor(0, compressorRatio) selects the first compressor's ratio.
              // Linked, the drag moves two parameters.
              dragKnob (*compressors.findKnob (compressor (0, compressorRatio)), { 2.0, 3.0 });
          },
          "Mid Compressor Ratio", 2 },
        { "linked dot drag", true, nullptr,
          [&] {
              dragDot (*display.dots[3], { { -20, 10 }, { -40, 15 } });
          },
          "Mid EQ Band 4", 4 },
        { "linked wheel over a dot", true, nullptr, [&] { turnWheel (*display.dots[2], 3, 0.05f); }, "Mid EQ Band 3 Q",
          2 },
        { "double-click reset of a dot", false, [&] { setFromHost (bandID ("Mid", 1, bandGain), 6.0f); },
          // Its gain, and the Q the handle drag above left.
          [&] { EditorTest::doubleClick (*display.dots[0]); }, "Reset Mid EQ Band 1", 2 },
        { "preset load", false,
          [&]
          {
              // Warm is the only file in the folder, so after the rebuild it has menu ID 1.
              writePreset ("Warm", R"(<MoxDuovex presetName="Warm"><PARAM id="paramMidDrive" value="4"/></MoxDuovex>)");
              editor->presetBrowser.rebuildPresetMenu();
          },
          [&] { editor->presetBrowser.handleMenuResult (1); }, "Load Preset Warm", -1 },
        // Slot B holds the defaults: the switch takes back the preset's drive and the host's gain.
        { "A/B switch", false, [&] { setFromHost (midInGain, -3.0f); },
          [&] { navbarButton ("slotSwitch").triggerClick(); }, "Switch to B", 2 },
        { "A/B copy", false, [&] { setFromHost (sideDrive, 3.0f); },
          [&] { navbarButton ("copySlotButton").triggerClick(); }, "Copy B to A", 0 },
    };

    const auto firstValues = rawValues();
    const auto firstSession = session();

    for (const auto& c : cases)
    {
        // Every assertion in this round is labelled with the case's name.
        SCOPED_TRACE (c.what);
        link (c.linked);
        if (c.prepare != nullptr)
            c.prepare();
        // Host changes made by prepare are settled before the snapshot, so they count as the
        // starting point and not as part of the step.
        settle();

        const auto before = rawValues();
        const auto sessionBefore = session();
        const auto steps = history().getNumUndoSteps();

        c.act();
        settle();

        const auto after = rawValues();
        const auto sessionAfter = session();
        // Exactly one new step, whatever number of events the action sent.
        ASSERT_EQ (history().getNumUndoSteps(), steps + 1);
        EXPECT_EQ (history().getUndoName(), c.stepName);

        int moved = 0;
        // Counts parameters whose raw value differs before and after the action.
        for (size_t i = 0; i < after.size(); ++i)
            moved += after[i] != before[i] ? 1 : 0;
        if (c.parametersMoved >= 0)
            EXPECT_EQ (moved, c.parametersMoved);
        else
            EXPECT_GT (moved, 2);

        ASSERT_TRUE (history().undo());
        settle();
        // Undo must restore every parameter and the session exactly as they were before the
        // action.
        EXPECT_EQ (rawValues(), before);
        EXPECT_EQ (session(), sessionBefore);

        ASSERT_TRUE (history().redo());
        settle();
        // Redo must reproduce the action's result exactly.
        EXPECT_EQ (rawValues(), after);
        EXPECT_EQ (session(), sessionAfter);
    }

    // The whole sequence back to the start and forward again. What the host changed before some
    // actions was never a step, so going back leaves those parameters as the host left them.
    const auto lastValues = rawValues();
    while (history().canUndo())
        ASSERT_TRUE (history().undo());
    settle();

    // These parameters were moved only by prepare, outside the history, so undoing everything
    // leaves them as the host set them.
    const juce::StringArray setByTheHost{ sideOutGain, soloMid, bandID ("Mid", 1, bandGain), sideDrive, midInGain };
    const auto startAgain = rawValues();
    for (int i = 0; i < processor->parameterIds.size(); ++i)
    {
        if (!setByTheHost.contains (processor->parameterIds[i]))
        {
            EXPECT_EQ (startAgain[(size_t)i], firstValues[(size_t)i]) << processor->parameterIds[i];
        }
    }
    // The slots and preset name, however, return to the very start.
    EXPECT_EQ (session(), firstSession);

    while (history().canRedo())
        ASSERT_TRUE (history().redo());
    settle();
    // Redoing every step lands exactly on the state after the last case.
    EXPECT_EQ (rawValues(), lastValues);
}

TEST_F (UndoRedoTest, TheButtonsAreEnabledAndNamedAfterWhatTheyWouldTakeBackOrDoAgain)
{
    auto& undo = navbarButton ("undoButton");
    auto& redo = navbarButton ("redoButton");
    const auto look = [&]
    {
        // Encodes each button's enabled flag as 0 or 1, followed by its tooltip.
        return juce::String ((int)undo.isEnabled()) + undo.getTooltip() + "|" + juce::String ((int)redo.isEnabled()) +
               redo.getTooltip();
    };

    EXPECT_EQ (look(), "0Undo|0Redo");

    dragKnob (eqKnob (2, bandGain), { 3.0 });
    EXPECT_EQ (look(), "1Undo Mid EQ Band 2 Gain|0Redo");

    turnWheel (*editor->globalPanel.findKnob (sideDrive), 2, 0.1f);
    // Two wheel turns make one step, named after the knob turned.
    EXPECT_EQ (look(), "1Undo Side Drive|0Redo");

    undo.triggerClick();
    settle();
    // Undoing Side Drive moves its name to the redo button, and the undo button names the step
    // before it.
    EXPECT_EQ (look(), "1Undo Mid EQ Band 2 Gain|1Redo Side Drive");

    undo.triggerClick();
    settle();
    EXPECT_EQ (look(), "0Undo|1Redo Mid EQ Band 2 Gain");

    redo.triggerClick();
    settle();
    EXPECT_EQ (look(), "1Undo Mid EQ Band 2 Gain|1Redo Side Drive");

    // A new action drops what could be redone.
    mid().bandBypassButtons[0]->triggerClick();
    settle();
    // Before this click Side Drive could be redone. The bypass click drops it, so redo reads plain
    // "Redo" again.
    EXPECT_EQ (look(), "1Undo Mid EQ Band 1 Bypass|0Redo");

    // The tips are shown once the pointer reaches the bar, over the whole editor.
    EXPECT_EQ (findChild<juce::TooltipWindow> (editor->scaledContent), nullptr);
    editor->navbar.mouseEnter (RenderTest::mouseEvent (undo, { 5.0f, 5.0f }));
    EXPECT_NE (findChild<juce::TooltipWindow> (editor->scaledContent), nullptr);
}

TEST_F (UndoRedoTest, KeysUndoAndRedoWhileTheEditorHasTheFocus)
{
    const auto gain = bandID ("Mid", 2, bandGain);
    const auto start = value (gain);
    dragKnob (eqKnob (2, bandGain), { 3.0 });
    settle();

    const auto command = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // keyPressed returns true when it handles a key. Command+z undoes; command+shift+Z and
    // command+y both redo.
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_EQ (value (gain), start);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('Z', command | shift, 0)));
    EXPECT_EQ (value (gain), 3.0f);
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('z', command, 0)));
    EXPECT_TRUE (editor->keyPressed (juce::KeyPress ('y', command, 0)));
    EXPECT_EQ (value (gain), 3.0f);

    // Other keys are left for the host.
    for (const auto& key :
         { juce::KeyPress ('z', 0, 'z'), juce::KeyPress ('y', shift, 'Y'),
           juce::KeyPress ('z', juce::ModifierKeys::altModifier, 0), juce::KeyPress (juce::KeyPress::spaceKey) })
        EXPECT_FALSE (editor->keyPressed (key)) << key.getTextDescription();
    EXPECT_EQ (value (gain), 3.0f);
}

TEST_F (UndoRedoTest, TheHistoryOutlivesTheEditor)
{
    const auto drive = value (midDrive);
    turnWheel (*editor->globalPanel.findKnob (midDrive), 3, 0.1f);
    const auto turned = value (midDrive);
    ASSERT_NE (turned, drive);

    // The history lives on the processor, so destroying the editor leaves the step in place, and
    // the new editor's undo button picks it up.
    editor.reset();
    TestSupport::pumpMessages (20);
    EXPECT_TRUE (history().canUndo());
    openShownEditor();

    auto& undo = navbarButton ("undoButton");
    EXPECT_TRUE (undo.isEnabled());
    EXPECT_EQ (undo.getTooltip(), "Undo Mid Drive");
    undo.triggerClick();
    settle();
    EXPECT_EQ (value (midDrive), drive);
}

TEST_F (UndoRedoTest, HostAutomationAndRestoredStatesAreNotRecorded)
{
    // Automation of another parameter while a knob is held is not part of the knob's step.
    auto& knob = eqKnob (3, bandGain);
    const juce::Point<float> centre (30.0f, 25.0f);
    // Between the press and the release the host moves sideInGain. It must not join the knob's
    // step, nor must the later midOutGain change.
    knob.mouseDown (RenderTest::mouseEvent (knob, centre, juce::ModifierKeys::leftButtonModifier));
    knob.setValue (2.0, juce::sendNotificationSync);
    setFromHost (sideInGain, -7.0f);
    knob.setValue (4.0, juce::sendNotificationSync);
    knob.mouseUp (RenderTest::mouseEvent (knob, centre));
    setFromHost (midOutGain, 5.0f);
    settle();

    ASSERT_EQ (history().getNumUndoSteps(), 1);
    ASSERT_TRUE (history().undo());
    // The undo returns the band gain to 0, its value before the press, while both host values
    // stay.
    EXPECT_EQ (value (bandID ("Mid", 3, bandGain)), 0.0f);
    EXPECT_EQ (value (sideInGain), -7.0f);
    EXPECT_EQ (value (midOutGain), 5.0f);

    // A restored state leaves nothing to undo or redo, and the buttons say so.
    ASSERT_TRUE (history().canRedo());
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // Restoring even the processor's own state clears undo and redo, and the tooltip falls back to
    // plain "Redo".
    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    settle();
    EXPECT_FALSE (navbarButton ("undoButton").isEnabled());
    EXPECT_FALSE (navbarButton ("redoButton").isEnabled());
    EXPECT_EQ (navbarButton ("redoButton").getTooltip(), "Redo");
}

TEST_F (UndoRedoTest, TheCompareControlsShowTheActiveSlot)
{
    auto& slotSwitch = navbarButton ("slotSwitch");
    auto& copy = navbarButton ("copySlotButton");
    auto* labelA = findChild<juce::Label> (editor->navbar, "slotLabelA");
    auto* labelB = findChild<juce::Label> (editor->navbar, "slotLabelB");
    ASSERT_NE (labelA, nullptr);
    ASSERT_NE (labelB, nullptr);

    const auto look = [&]
    {
        // Encodes the active slot, each label with "*" when it has the bright colour, and both
        // tooltips.
        return juce::String (slotSwitch.getToggleState() ? "B " : "A ") + labelA->getText() +
               (labelA->findColour (juce::Label::textColourId) == colourTextBright ? "* " : " ") + labelB->getText() +
               (labelB->findColour (juce::Label::textColourId) == colourTextBright ? "* " : " ") +
               slotSwitch.getTooltip() + " / " + copy.getTooltip();
    };

    EXPECT_EQ (look(), "A A* B Switch to B / Copy A to B");
    slotSwitch.triggerClick();
    settle();
    EXPECT_EQ (processor->getActiveSettingsSlot(), SettingsSlots::slotB);
    EXPECT_EQ (look(), "B A B* Switch to A / Copy B to A");

    // Undone, or brought back by a host's state, the controls follow.
    navbarButton ("undoButton").triggerClick();
    settle();
    EXPECT_EQ (look(), "A A* B Switch to B / Copy A to B");

    MoxduovexAudioProcessor other;
    // A state saved with slot B active brings the controls back to B when restored.
    other.switchSettingsSlot();
    juce::MemoryBlock chunk;
    other.getStateInformation (chunk);
    processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    settle();
    EXPECT_EQ (look(), "B A B* Switch to A / Copy B to A");
}

TEST_F (UndoRedoTest, TheNewControlsFitTheNavbarBesideTheOthers)
{
    auto& navbar = editor->navbar;
    const juce::StringArray newControls{ "undoButton", "redoButton", "slotLabelA",
                                         "slotSwitch", "slotLabelB", "copySlotButton" };

    // The preset strip lies over the bar, in the editor's coordinates, which are the bar's.
    juce::Array<juce::Rectangle<int>> taken{ editor->presetBrowser.getBounds() };
    for (auto* child : navbar.getChildren())
        if (!newControls.contains (child->getName()) && child->isVisible())
            taken.add (child->getBounds());

    juce::Array<juce::Rectangle<int>> placed;
    for (const auto& name : newControls)
    {
        auto* control = findChild<juce::Component> (navbar, name);
        ASSERT_NE (control, nullptr) << name;
        const auto bounds = control->getBounds();
        EXPECT_TRUE (control->isVisible()) << name;
        // Each new control must lie fully inside the bar and overlap neither the older controls
        // nor the new ones placed before it.
        EXPECT_TRUE (navbar.getLocalBounds().contains (bounds)) << name;
        for (const auto& other : taken)
            EXPECT_FALSE (bounds.intersects (other)) << name << " " << other.toString();
        for (const auto& other : placed)
            EXPECT_FALSE (bounds.intersects (other)) << name;
        placed.add (bounds);
    }

    // Icon buttons the size of their neighbours, on the same line.
    for (const auto& name : { "undoButton", "redoButton", "copySlotButton" })
        EXPECT_EQ (findChild<juce::Component> (navbar, name)->getBounds().withX (0),
                   findChild<juce::Component> (navbar, "saveButton")->getBounds().withX (0))
            << name;
}
