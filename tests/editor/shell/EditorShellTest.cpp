/*
 * Tests of the editor's outer shell, built on EditorFixture: the 987 by 526 design space placed
 * inside one scaled content component, the resize limits and the delayed saving of the scale, tab
 * switching among the three switchable panels and its storage in the processor state, the naming
 * for each mode, the header buttons and the link state, the OpenGL setting, and the shared default
 * look. Each test opens the editor with openEditor and drives it by clicks, host parameter changes
 * or restored state chunks. It then pumps the message loop until the asynchronous update lands.
 * Loops that reopen the editor reset it at the end of each pass, so the next openEditor builds a
 * fresh one that reads the new setting.
 */
#include "editor/EditorTestSupport.h"
#include "editor/look/Palette.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/windows/OpenGLProbe.h"
#include "state/StateProperties.h"

#include <gtest/gtest.h>

using EditorTest::EditorFixture;

namespace
{
// Maps a design-space rectangle to where it lands after scaling, rounding outward. For example,
// (109, 57, 19, 19) at scale 2 gives (218, 114, 38, 38), and a fractional scale yields the
// smallest integer rectangle that holds the scaled one.
juce::Rectangle<int> scaled (juce::Rectangle<int> r, float scale)
{
    return r.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
}
} // namespace

// Adds two kinds of helper: one restores a state chunk, and the others report which panels and
// tabs are showing as comma-joined text that is easy to compare.
class EditorShell : public EditorFixture
{
protected:
    // Restores a host chunk whose root holds only the given property, or nothing when value is null.
    void restoreChunkWith (const char* property, const char* value)
    {
        // The root carries the state type so that setStateInformation accepts the chunk. Leaving
        // the property off lets a test check how the editor handles a chunk where it is absent.
        juce::XmlElement root (StateProperties::stateType);
        if (value != nullptr)
            root.setAttribute (property, value);

        juce::MemoryBlock chunk;
        // The XML is wrapped in the binary chunk form, so the restore runs through
        // setStateInformation as a host's would.
        juce::AudioProcessor::copyXmlToBinary (root, chunk);
        processor->setStateInformation (chunk.getData(), (int)chunk.getSize());
    }

    // The three switchable panels and their tabs: which are shown and lit.
    juce::String visiblePanels()
    {
        // Names are added in a fixed order. An empty result means no switchable panel is visible,
        // and "midEQ,sideEQ" would show that two are visible at once.
        juce::StringArray shown;
        if (editor->midEQPanel.isVisible())
            shown.add ("midEQ");
        if (editor->sideEQPanel.isVisible())
            shown.add ("sideEQ");
        if (editor->compressorPanel.isVisible())
            shown.add ("compressors");
        return shown.joinIntoString (",");
    }

    juce::String litTabs()
    {
        juce::StringArray lit;
        // The tabs' button text is collected rather than panel ids, so the result follows the
        // mode's renaming, such as "MID EQ" against "LEFT EQ".
        for (auto* tab : { editor->midEQTab.get(), editor->sideEQTab.get(), editor->compressorsTab.get() })
            if (tab->getToggleState())
                lit.add (tab->getButtonText());
        return lit.joinIntoString (",");
    }
};

TEST_F (EditorShell, LaysOutTheDesignSpaceScaledByOneTransform)
{
    // Each scale is stored before the editor opens, because the editor reads the setting as it is
    // built.
    for (const auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        setSetting (SettingsFile::scale, (double)scale);
        auto& e = openEditor();

        // The window size is the design size times the scale: at 2 this is 1974 by 1052.
        EXPECT_EQ (e.getWidth(), (int)(987 * scale));
        EXPECT_EQ (e.getHeight(), (int)(526 * scale));
        EXPECT_EQ (e.currentScale, scale);
        // The content, and the resizer corner the framework adds over it.
        ASSERT_EQ (e.getNumChildComponents(), 2);
        EXPECT_EQ (e.getChildComponent (0), &e.scaledContent);
        EXPECT_NE (dynamic_cast<juce::ResizableCornerComponent*> (e.getChildComponent (1)), nullptr);
        // The content keeps its design bounds at every scale. The scaling lives in its transform,
        // not in its size.
        EXPECT_EQ (e.scaledContent.getBounds(), juce::Rectangle<int> (0, 0, 987, 526));

        // Each child's bounds are in design units and must be identical at both scales.
        const std::pair<juce::Component*, juce::Rectangle<int>> layout[] = {
            { &e.navbar, { 0, 0, 987, 47 } },
            { &e.presetBrowser, { 382, 10, 295, 27 } },
            { &e.presetSaveDialog, { 0, 0, 987, 526 } },
            { &e.settingsDialog, { 0, 0, 987, 526 } },
            { e.midEQTab.get(), { 0, 47, 141, 38 } },
            { e.sideEQTab.get(), { 141, 47, 142, 38 } },
            { e.compressorsTab.get(), { 283, 47, 283, 38 } },
            { e.metersGlobalTab.get(), { 566, 47, 437, 38 } },
            { e.bypassEQMidButton.get(), { 109, 57, 19, 19 } },
            { e.bypassEQSideButton.get(), { 251, 57, 19, 19 } },
            { &e.midEQPanel, { 0, 85, 566, 441 } },
            { &e.sideEQPanel, { 0, 85, 566, 441 } },
            { &e.compressorPanel, { 0, 85, 566, 441 } },
            { &e.metersPanel, { 565, 85, 422, 254 } },
            { &e.globalPanel, { 566, 339, 421, 187 } },
            { e.linkKnobsButton.get(), { 953, 57, 20, 20 } },
            { e.modeSwitch.get(), { 890, 60, 30, 14 } },
            { e.modeLabelMS.get(), { 859, 55, 30, 24 } },
            { e.modeLabelLR.get(), { 921, 55, 30, 24 } },
        };

        for (const auto& [component, designBounds] : layout)
        {
            SCOPED_TRACE (component->getName() + " " + component->getComponentID());
            EXPECT_EQ (component->getParentComponent(), &e.scaledContent);
            EXPECT_EQ (component->getBounds(), designBounds);
            // getLocalArea passes the child's area through the content's transform into the
            // editor's coordinates. At scale 2, the navbar's (0, 0, 987, 47) becomes (0, 0, 1974,
            // 94).
            EXPECT_EQ (e.getLocalArea (component, component->getLocalBounds()), scaled (designBounds, scale));
        }

        // The dialogs lie over everything else.
        EXPECT_EQ (e.scaledContent.getIndexOfChildComponent (&e.settingsDialog),
                   e.scaledContent.getNumChildComponents() - 1);
        // The dialogs cover the whole content but start hidden.
        EXPECT_FALSE (e.presetSaveDialog.isVisible());
        EXPECT_FALSE (e.settingsDialog.isVisible());
        EXPECT_EQ (e.presetBrowser.getComponentID(), "presetBrowser");
        editor.reset();
    }
}

TEST_F (EditorShell, IsResizableWithinLimitsAsSoonAsItIsBuilt)
{
    // A void storedScale means no stored value. The opened size is the scale times the design
    // size, clamped to the limits. At 1.5 this gives 1480 by 789. At 0.5 the width would be 493,
    // below the minimum, so it opens at 600 by 319 (600 × 526 / 987 ≈ 319.75). At 1.0e12 it clamps
    // to 2400 by 1279.
    const struct
    {
        juce::var storedScale;
        juce::Rectangle<int> opened;
    } cases[] = {
        { {}, { 987, 526 } },
        { 1.5, { 1480, 789 } },
        // Too small: pulled up to the minimum.
        { 0.5, { 600, 319 } },
        // Damaged values open at the design size; huge ones at the largest.
        { 0.0, { 987, 526 } },
        { -1.0, { 987, 526 } },
        { "", { 987, 526 } },
        { "abc", { 987, 526 } },
        { 1.0e12, { 2400, 1279 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storedScale.toString());
        // The value is removed first, so each case starts from an absent setting rather than from
        // the previous case's.
        processor->settingsTree.getChildWithName (SettingsFile::scale).removeProperty (SettingsFile::value, nullptr);
        if (!c.storedScale.isVoid())
            setSetting (SettingsFile::scale, c.storedScale);

        // Hosts ask right after creating the editor whether they may resize it.
        auto& e = openEditor();
        EXPECT_TRUE (e.isResizable());
        EXPECT_EQ (e.getBounds(), c.opened);
        // The scale comes from the opened width and not from the stored value. For the clamped
        // case it is 600 / 987 ≈ 0.608.
        EXPECT_FLOAT_EQ (e.currentScale, (float)c.opened.getWidth() / 987.0f);

        auto* constrainer = e.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), 600);
        EXPECT_EQ (constrainer->getMinimumHeight(), 319);
        EXPECT_EQ (constrainer->getMaximumWidth(), 2400);
        EXPECT_EQ (constrainer->getMaximumHeight(), 1279);
        // The aspect ratio is fixed at 987 / 526 ≈ 1.876, so every resize keeps the design's
        // proportions.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 987.0 / 526.0);

        // The correction into the limits is not saved; only a later resize is.
        EXPECT_FALSE (e.saveScaleTimer.isTimerRunning());
        e.setSize (1200, 640);
        // A resize by the user, here within the limits, starts the timer that will save the new
        // scale.
        EXPECT_TRUE (e.saveScaleTimer.isTimerRunning());
        editor.reset();
    }

    // Each editor was destroyed while its save timer was still running, and no settings file may
    // exist afterwards.
    EXPECT_FALSE (EditorTest::settingsFile().exists());
}

TEST_F (EditorShell, SavesTheScaleOnceASecondAfterResizingStops)
{
    auto& e = openEditor();

    // A drag: a resize every 50 ms for a quarter of a second.
    for (int width = 1000; width <= 1200; width += 50)
    {
        // The height keeps the design ratio; for example, 1200 gives 639. Each resize restarts the
        // one-second timer.
        e.setSize (width, (int)(width * 526.0 / 987.0));
        TestSupport::pumpMessages (50);
        // Resizes come 50 ms apart, well inside the one-second delay, so no write may happen
        // during the drag.
        EXPECT_FALSE (EditorTest::settingsFile().exists()) << "written while still resizing";
    }
    // The time is read after the last 50 ms pump, so the timer has already been running that long.
    const auto lastChange = juce::Time::getMillisecondCounterHiRes();

    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([] { return EditorTest::settingsFile().exists(); }, 3000));
    // The bound is 900 rather than 1000 because of that 50 ms head start.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - lastChange, 900.0);
    // The timer must stop after writing; left running, it would write the same scale every second.
    EXPECT_FALSE (e.saveScaleTimer.isTimerRunning()) << "the scale would be written again";

    const auto saved = juce::ValueTree::fromXml (EditorTest::settingsFile().loadFileAsString());
    // The saved scale is derived from the final width: 1200 / 987 ≈ 1.2158.
    EXPECT_FLOAT_EQ ((float)(double)saved.getChildWithName (SettingsFile::scale).getProperty (SettingsFile::value),
                     1200.0f / 987.0f);
    // The whole settings tree is written, including a useOpenGL entry of "1.0" that this test
    // never set.
    EXPECT_EQ (saved.getChildWithName (SettingsFile::useOpenGL).getProperty (SettingsFile::value).toString(), "1.0");
}

TEST_F (EditorShell, TabsSwitchThePanelsAndStoreTheChoice)
{
    auto& e = openEditor();
    // A freshly opened editor shows the mid EQ panel with its tab lit.
    EXPECT_EQ (visiblePanels(), "midEQ");
    EXPECT_EQ (litTabs(), "MID EQ");

    const struct
    {
        juce::TextButton* tab;
        const char* panel;
        const char* lit;
    } cases[] = {
        { e.compressorsTab.get(), "compressors", "COMPRESSORS" },
        { e.sideEQTab.get(), "sideEQ", "SIDE EQ" },
        { e.midEQTab.get(), "midEQ", "MID EQ" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.panel);
        c.tab->triggerClick();
        // triggerClick posts the click, so the test pumps messages until the tab lights.
        TestSupport::pumpMessagesUntil ([&] { return c.tab->getToggleState(); });

        EXPECT_EQ (visiblePanels(), c.panel);
        EXPECT_EQ (litTabs(), c.lit);
        // The choice is stored in the processor state as the panel's id string.
        EXPECT_EQ (processor->parameters.state.getProperty (StateProperties::activePanel).toString(), c.panel);
        // The right-hand column stays.
        EXPECT_TRUE (e.globalPanel.isVisible());
        // The meters and global column, and its tab, stay up whichever panel is chosen.
        EXPECT_TRUE (e.metersPanel.isVisible());
        EXPECT_TRUE (e.metersGlobalTab->getToggleState());
    }
}

TEST_F (EditorShell, ShowsThePanelOfARestoredState)
{
    // The editor is already open, so each restore reaches an editor that is running.
    openEditor();

    // An unknown name is followed by "sideEQ" to check that a valid restore recovers from a state
    // with no panel shown.
    const struct
    {
        const char* activePanel; // nullptr: the chunk has none
        const char* shown;
    } cases[] = {
        { "sideEQ", "sideEQ" },
        { "compressors", "compressors" },
        { nullptr, "midEQ" },
        // Names are exact; an unknown one shows no switchable panel at all.
        { "SideEQ", "" },
        { "sideEQ", "sideEQ" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.activePanel == nullptr ? "none" : c.activePanel);
        restoreChunkWith (StateProperties::activePanel, c.activePanel);
        // The wait is capped at 500 ms. The EXPECT after it reports a case that never settles.
        TestSupport::pumpMessagesUntil ([&] { return visiblePanels() == c.shown; }, 500);
        EXPECT_EQ (visiblePanels(), c.shown);
        // Tabs are lit exactly when a panel is shown, so an unknown name leaves every tab dark.
        EXPECT_EQ (litTabs().isEmpty(), juce::String (c.shown).isEmpty());
    }
}

TEST_F (EditorShell, ModeSwitchRenamesTheTabsAndTheChannelsOfTheRightColumn)
{
    auto& e = openEditor();

    // Looks up a knob by parameter id; the pan knobs for the inactive mode are hidden, not
    // removed.
    const auto panShown = [&e] (const char* id) { return e.globalPanel.findKnob (id)->isVisible(); };

    const auto expectMode = [&] (bool ms)
    {
        EXPECT_EQ (e.midEQTab->getButtonText(), ms ? "MID EQ" : "LEFT EQ");
        EXPECT_EQ (e.sideEQTab->getButtonText(), ms ? "SIDE EQ" : "RIGHT EQ");
        // The label of the active mode is bright and the other is dim.
        const auto bright = juce::Colour (Palette::textBright), dim = juce::Colour (Palette::textDim);
        EXPECT_EQ (e.modeLabelMS->findColour (juce::Label::textColourId), ms ? bright : dim);
        EXPECT_EQ (e.modeLabelLR->findColour (juce::Label::textColourId), ms ? dim : bright);
        EXPECT_EQ (e.globalPanel.midWord, ms ? "Mid" : "Left");
        EXPECT_EQ (e.globalPanel.sideWord, ms ? "Side" : "Right");
        EXPECT_EQ (panShown (ParameterIds::midPan), ms);
        EXPECT_EQ (panShown (ParameterIds::sidePan), ms);
        EXPECT_EQ (panShown (ParameterIds::leftPan), !ms);
        EXPECT_EQ (panShown (ParameterIds::rightPan), !ms);
        // The panels keep serving the same parameters.
        EXPECT_EQ (e.midEQPanel.channelName, "Mid");
        // Only the captions change with the mode. The panels keep their Mid and Side channel names
        // because they drive the same parameters in both modes.
        EXPECT_EQ (e.sideEQPanel.channelName, "Side");
    };

    expectMode (true);
    // A snapshot of every parameter, used to prove that switching modes changes nothing but the
    // mode.
    const auto before = parameterValues();

    // A mode value of 1 is left/right and 0 is mid/side.
    setFromHost (ParameterIds::mode, 1.0f);
    TestSupport::pumpMessagesUntil ([&] { return e.midEQTab->getButtonText() == "LEFT EQ"; }, 500);
    expectMode (false);
    // changedSince lists the ids whose values differ from the snapshot; here only the mode may
    // appear.
    EXPECT_EQ (changedSince (before), juce::StringArray (ParameterIds::mode));

    setFromHost (ParameterIds::mode, 0.0f);
    TestSupport::pumpMessagesUntil ([&] { return e.midEQTab->getButtonText() == "MID EQ"; }, 500);
    expectMode (true);
}

TEST_F (EditorShell, HeaderButtonsWriteTheirParametersAndTheLinkState)
{
    // The state is set before the editor opens, so the button's first state comes from
    // construction.
    processor->parameters.state.setProperty (StateProperties::knobsLinked, StateProperties::linked, nullptr);
    auto& e = openEditor();
    auto& state = processor->parameters.state;

    // The link button shows the state it was opened with; clicks flip it and the state.
    EXPECT_TRUE (e.linkKnobsButton->getToggleState());
    // The first click unlinks and the second links again.
    for (const auto* expected : { StateProperties::unlinked, StateProperties::linked })
    {
        e.linkKnobsButton->triggerClick();
        TestSupport::pumpMessagesUntil ([&] { return state.getProperty (StateProperties::knobsLinked) == expected; });
        EXPECT_EQ (state.getProperty (StateProperties::knobsLinked).toString(), expected);
        // The toggle is on exactly when the state reads "linked".
        EXPECT_EQ (e.linkKnobsButton->getToggleState(), juce::String (expected) == StateProperties::linked);
    }

    // Each button is attached to a parameter id. One click is expected to raise the parameter from
    // its default to above 0.5.
    const std::pair<juce::Button*, const char*> attached[] = {
        { e.bypassEQMidButton.get(), ParameterIds::bypassMidEQ },
        { e.bypassEQSideButton.get(), ParameterIds::bypassSideEQ },
        { e.modeSwitch.get(), ParameterIds::mode },
    };

    for (const auto& entry : attached)
    {
        auto* button = entry.first;
        const auto* id = entry.second;
        SCOPED_TRACE (id);
        const auto before = parameterValues();
        button->triggerClick();
        // 0.5 splits the normalised range of an on/off parameter.
        TestSupport::pumpMessagesUntil ([&] { return value (id) > 0.5f; }, 500);
        // The click writes only its own parameter.
        EXPECT_EQ (changedSince (before), juce::StringArray (id));
        EXPECT_TRUE (button->getToggleState());
    }
}

// A project load or a host undo restores "knobsLinked" while the editor is open: the button shows
// what the panels now do, without writing the state itself, and the next click turns the
// restored link the other way.
TEST_F (EditorShell, LinkButtonFollowsEveryRestoredState)
{
    auto& e = openEditor();
    auto& button = *e.linkKnobsButton;
    // Reading a missing property gives a void var, whose text is the empty string.
    const auto linkState = [this] { return processor->parameters.state[StateProperties::knobsLinked].toString(); };

    // The absent case comes last, so the final click below starts from a state with no link
    // property.
    const struct
    {
        const char* restored; // nullptr: the chunk has none
        bool shown;
    } cases[] = {
        { StateProperties::linked, true },
        { StateProperties::unlinked, false },
        { StateProperties::linked, true },
        // The panels read anything but "linked" as unlinked.
        { nullptr, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.restored == nullptr ? "none" : c.restored);
        restoreChunkWith (StateProperties::knobsLinked, c.restored);
        TestSupport::pumpMessagesUntil ([&] { return button.getToggleState() == c.shown; }, 500);
        // The extra 30 ms gives any write the editor might post time to show up in the state
        // before it is checked.
        TestSupport::pumpMessages (30);
        EXPECT_EQ (button.getToggleState(), c.shown);
        // The restored value stands as it was; an absent one stays empty rather than being filled
        // in as unlinked.
        EXPECT_EQ (linkState(), c.restored == nullptr ? "" : c.restored) << "the restore alone writes nothing";
        // The mid EQ panel's link agrees with the button in every case.
        EXPECT_EQ (e.midEQPanel.isLinked(), c.shown);
    }

    // From the absent state, shown as unlinked, one click writes "linked".
    button.triggerClick();
    TestSupport::pumpMessagesUntil ([&] { return linkState() == StateProperties::linked; }, 500);
    EXPECT_EQ (linkState(), StateProperties::linked);
    EXPECT_TRUE (button.getToggleState());
}

TEST_F (EditorShell, UsesOpenGLOnlyWhenTheSettingReadsAsOne)
{
    // Only values that read as exactly 1 enable OpenGL: "1.0", "1" and 1.0. "1.5", "abc", "" and a
    // missing entry do not.
    const std::pair<juce::var, bool> cases[] = {
        { "1.0", true }, { "1", true },    { 1.0, true },    { "0.0", false },
        { "", false },   { "abc", false }, { "1.5", false }, { juce::var(), false },
    };

    for (const auto& [stored, expected] : cases)
    {
        SCOPED_TRACE (stored.toString());
        // The tree holds only the useOpenGL child, and none at all for the void case.
        juce::ValueTree settings (SettingsFile::treeType);
        if (!stored.isVoid())
            settings.appendChild (juce::ValueTree (SettingsFile::useOpenGL, { { SettingsFile::value, stored } }),
                                  nullptr);
        // The check is static, so it works on a bare settings tree without building an editor.
        EXPECT_EQ (MoxduovexAudioProcessorEditor::settingsAskForOpenGL (settings), expected);
    }

    // The editor follows the setting only where a context can be had: never headless, and never
    // on a display without GLX (the Xvfb tests show that one).
    const auto available = OpenGLProbe::canCreateContext (juce::OpenGLPixelFormat());
    for (const auto* setting : { "0.0", "1.0" })
    {
        SCOPED_TRACE (setting);
        setSetting (SettingsFile::useOpenGL, setting);
        // The setting is followed only where the probe says a context can be created.
        EXPECT_EQ (openEditor().isUsingOpenGL(), juce::String (setting) == "1.0" && available);
        editor.reset();
    }
}

TEST_F (EditorShell, SharesOneDefaultLookWhileAnyEditorIsOpen)
{
    // A null result means the framework's own default look is in place rather than the editor's
    // custom one.
    const auto defaultLook = []
    { return dynamic_cast<LookAndFeelCustom*> (&juce::LookAndFeel::getDefaultLookAndFeel()); };
    // No editor exists yet, so the custom look must not be installed.
    ASSERT_EQ (defaultLook(), nullptr);

    // Editors are built directly rather than through openEditor, so the test controls when each is
    // destroyed.
    auto first = std::make_unique<MoxduovexAudioProcessorEditor> (*processor);
    auto* shared = defaultLook();
    ASSERT_NE (shared, nullptr);

    // A second processor shows that editors of separate plugin instances share the same look
    // object.
    MoxduovexAudioProcessor otherProcessor;
    auto second = std::make_unique<MoxduovexAudioProcessorEditor> (otherProcessor);
    EXPECT_EQ (defaultLook(), shared);

    first.reset();
    // The look outlives the first editor while the second is still open.
    EXPECT_EQ (defaultLook(), shared);

    second.reset();
    // Destroying the last editor puts the framework's default back.
    EXPECT_EQ (defaultLook(), nullptr);
}
