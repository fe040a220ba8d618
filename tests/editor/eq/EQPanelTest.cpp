/*
 * Drives the opened editor's two EQ panels, Mid and Side, through their dots, Q handles, wheel,
 * knobs and type popup, and checks which parameters each gesture writes. Each test starts from an
 * editor opened in SetUp, writes parameters with setFromHost or setValueNotifyingHost, and pumps
 * messages so the processor's broadcasts reach the panels before anything is read. Write sets are
 * checked by taking parameterValues() before a gesture and comparing them with changedSince()
 * after it. The knobsLinked state property, set by link(), decides whether a gesture on Mid also
 * moves the matching Side band. The pixel numbers assume the 532 × 224 display that the last test
 * checks.
 */
#include "dsp/core/FrequencyAxis.h"
#include "editor/EditorTestSupport.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "plugin/BroadcastMessages.h"
#include "state/StateProperties.h"
#include "support/TextbookBiquad.h"

#include <gtest/gtest.h>

using EditorTest::bandID;
using EditorTest::EditorFixture;

namespace
{
// Field selectors passed to bandID with a channel name and a 1-based band number; the display's
// arrays (dots, qHandles, filters) are 0-based, so band n sits at index n - 1.
constexpr int freqField = ParameterIds::bandFreq;
constexpr int qField = ParameterIds::bandQ;
constexpr int gainField = ParameterIds::bandGain;
constexpr int typeField = ParameterIds::bandType;
constexpr int bypassField = ParameterIds::bandBypass;
} // namespace

class EQPanelTest : public EditorFixture
{
protected:
    // Every test gets a freshly opened editor, and pumping first keeps broadcasts queued during
    // construction from arriving after a test's first snapshot.
    void SetUp() override
    {
        openEditor();
        // Let the broadcasts of the construction settle.
        TestSupport::pumpMessages (20);
    }

    // Writes the link switch into the processor's state tree; nullptr passes no undo manager, so
    // the change is not undoable.
    void link (bool linked)
    {
        processor->parameters.state.setProperty (StateProperties::knobsLinked,
                                                 linked ? StateProperties::linked : StateProperties::unlinked, nullptr);
    }

    // Lets the processor's broadcast reach the panels.
    void settle() { TestSupport::pumpMessages (30); }

    EQPanel& mid() { return editor->midEQPanel; }
    EQPanel& side() { return editor->sideEQPanel; }
    FilterVis& midDisplay() { return mid().filterVis; }

    // getValue on a JUCE parameter returns its 0..1 normalised form, used here where the expected
    // number is a fraction of the range.
    float normalised (const juce::String& id) { return parameter (id).getValue(); }
};

TEST_F (EQPanelTest, DotDragsWriteTheirBandAndTheLinkedBandOnly)
{
    // Each round first rewrites the band values it relies on, so the linked round does not inherit
    // the unlinked round's drag.
    for (const auto linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        link (linked);
        // The Side band 2 starts elsewhere, with its frequency already at the top.
        setFromHost (bandID ("Side", 2, freqField), 1.0f);
        setFromHost (bandID ("Side", 2, gainField), -3.0f);
        setFromHost (bandID ("Mid", 2, freqField), 0.5f);
        setFromHost (bandID ("Mid", 2, gainField), 0.0f);
        settle();

        const auto before = parameterValues();
        // Right by a tenth of the width (+0.1 of the range) and up to +6 dB (+0.25 of the range).
        auto& dot = *midDisplay().dots[1];
        // Normalised frequency 0.5 puts the dot at the middle of the 532-px width, x 266, and 0 dB
        // puts it on the centre line, y 112.
        EXPECT_EQ (dot.getBounds().getCentre(), juce::Point (266, 112));
        // The target is 53 px right and 55 px up; 53 / 532 is about a tenth of the frequency
        // range, and y 57 is +6 dB.
        EditorTest::dragCentreTo (dot, { 266 + 53, 57 });

        // The list is compared in order, so the linked Side gain must follow Mid's two fields.
        juce::StringArray expected{ bandID ("Mid", 2, freqField), bandID ("Mid", 2, gainField) };
        if (linked)
            expected.add (bandID ("Side", 2, gainField)); // its frequency cannot go higher
        EXPECT_EQ (changedSince (before), expected);

        EXPECT_NEAR (normalised (bandID ("Mid", 2, freqField)), 0.5f + 53.0f / 532.0f, 1.0e-4f);
        EXPECT_NEAR (value (bandID ("Mid", 2, gainField)), 6.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (normalised (bandID ("Side", 2, freqField)), 1.0f);
        // Linked, the Side gain moves by the same +6 dB as Mid, from -3 to +3, while its
        // frequency, already at 1.0, stays put.
        EXPECT_NEAR (value (bandID ("Side", 2, gainField)), linked ? 3.0f : -3.0f, 1.0e-3f);
    }
}

TEST_F (EQPanelTest, HighPassDotStaysOnTheZeroLineAndWritesZeroDecibels)
{
    // Type 0 is the high pass, the first of the popup's five buttons; the 5 dB gain written here
    // must not lift its dot.
    setFromHost (bandID ("Mid", 1, typeField), 0.0f);
    setFromHost (bandID ("Mid", 1, gainField), 5.0f);
    settle();

    auto& dot = *midDisplay().dots[0];
    EXPECT_FALSE (dot.gainActive);
    EXPECT_EQ (dot.getBounds().getCentre().y, 112);

    // The drag aims far up at x 200; only the horizontal part is applied, and the gain written is
    // 0 dB rather than the height dragged to.
    EditorTest::dragCentreTo (dot, { 200, 10 });
    EXPECT_EQ (dot.getBounds().getCentre(), juce::Point (200, 112));
    EXPECT_FLOAT_EQ (value (bandID ("Mid", 1, gainField)), 0.0f);
}

TEST_F (EQPanelTest, QHandlesAndWheelFollowTheLink)
{
    const auto midQ = bandID ("Mid", 3, qField);
    const auto sideQ = bandID ("Side", 3, qField);

    const struct
    {
        bool linked, wheel;
    } cases[] = { { false, false }, { true, false }, { false, true }, { true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.linked ? "linked " : "unlinked ") + (c.wheel ? "wheel" : "handle"));
        link (c.linked);
        // setValueNotifyingHost takes normalised values, so Mid starts at q 0.25 and Side at 0.5,
        // a gap the linked rounds must keep.
        parameter (midQ).setValueNotifyingHost (0.25f);
        parameter (sideQ).setValueNotifyingHost (0.5f);
        settle();
        const auto before = parameterValues();

        if (c.wheel)
        {
            juce::MouseWheelDetails wheel{};
            wheel.deltaY = 0.2f;
            auto& dot = *midDisplay().dots[2];
            // The wheel call goes straight to the dot at a point inside it; deltaY 0.2 is added to
            // Mid's q, giving 0.45.
            dot.mouseWheelMove (RenderTest::mouseEvent (dot, { 7.0f, 7.0f }), wheel);
        }
        else
        {
            // The left handle from q 0.25 (x 20) to q 0.45 (x 26.8): the same +0.2.
            auto& handles = *midDisplay().qHandles[2];
            EXPECT_EQ (handles.left.getX(), 20);
            EditorTest::drag (handles.left, { 27, 0 });
        }

        // The handle reports the square of its position over 40 px: x 20 gives 0.25, so x 27 gives
        // about 0.456 rather than exactly 0.45.
        const auto expectedMid = c.wheel ? 0.45f : (27.0f / 40.0f) * (27.0f / 40.0f);
        EXPECT_NEAR (normalised (midQ), expectedMid, 1.0e-3f);
        // Linked, Side moves by Mid's change in q, not to Mid's value: for the wheel, 0.5 + 0.2
        // gives 0.7.
        EXPECT_NEAR (normalised (sideQ), c.linked ? 0.5f + expectedMid - 0.25f : 0.5f, 1.0e-3f);
        // Only Mid's q, or Mid's and Side's q, may change; no frequency or gain is touched.
        EXPECT_EQ (changedSince (before).size(), c.linked ? 2 : 1);
    }
}

TEST_F (EQPanelTest, DoubleClickResetsTheBandToItsDefaults)
{
    for (const auto linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        link (linked);
        // Both channels are moved off their defaults so an unlinked reset is seen to leave Side
        // alone.
        for (const auto* channel : { "Mid", "Side" })
        {
            setFromHost (bandID (channel, 1, freqField), 0.7f);
            setFromHost (bandID (channel, 1, qField), 8.0f);
            setFromHost (bandID (channel, 1, gainField), 9.0f);
        }
        settle();

        auto& dot = *midDisplay().dots[0];
        // Double-clicking Mid's first dot resets Mid band 1, and Side band 1 too when linked.
        EditorTest::doubleClick (dot);

        // Band 1 defaults: 100 Hz, Q 3.28, 0 dB.
        EXPECT_NEAR (FrequencyAxis::positionToFrequency (value (bandID ("Mid", 1, freqField))), 100.0, 0.01);
        EXPECT_NEAR (value (bandID ("Mid", 1, qField)), 3.28f, 1.0e-4f);
        EXPECT_FLOAT_EQ (value (bandID ("Mid", 1, gainField)), 0.0f);

        // 0.2332 is the same frequency default as an axis position, the one the Mid check turns
        // into 100 Hz; unlinked, Side keeps 0.7, 8 and 9.
        EXPECT_NEAR (value (bandID ("Side", 1, freqField)), linked ? 0.2332f : 0.7f, 1.0e-3f);
        EXPECT_NEAR (value (bandID ("Side", 1, qField)), linked ? 3.28f : 8.0f, 1.0e-3f);
        EXPECT_FLOAT_EQ (value (bandID ("Side", 1, gainField)), linked ? 0.0f : 9.0f);
    }
}

TEST_F (EQPanelTest, LinkedKnobDragsMoveTheOtherChannelByTheSameAmount)
{
    const auto midGain = bandID ("Mid", 3, gainField);
    const auto sideGain = bandID ("Side", 3, gainField);

    for (const auto linked : { false, true })
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        link (linked);
        setFromHost (midGain, 1.0f);
        setFromHost (sideGain, -4.0f);
        settle();

        // Knobs are grouped per band as frequency, Q, gain, so this index is band 3's gain; the
        // name check guards that layout.
        auto* knob = mid().knobs[2 * EQPanel::knobsPerBand + 2];
        ASSERT_EQ (knob->getName(), midGain);

        // Only changes made between sliderDragStarted and sliderDragEnded carry over to Side:
        // going from 1 to 3.5 moves a linked Side by +2.5, from -4 to -1.5.
        mid().sliderDragStarted (knob);
        knob->setValue (3.5, juce::sendNotificationSync);
        mid().sliderDragEnded (knob);
        // A later change, after the drag, is the Mid knob's own.
        knob->setValue (4.0, juce::sendNotificationSync);
        settle();

        EXPECT_NEAR (value (midGain), 4.0f, 1.0e-4f);
        // The post-drag step to 4.0 is not passed on, so a linked Side stays at -1.5.
        EXPECT_NEAR (value (sideGain), linked ? -1.5f : -4.0f, 1.0e-4f);
        // The knob's value label shows the text for the final value once the change comes back.
        EXPECT_EQ (knob->labelDynamic.getText(), knob->getTextFromValue (4.0));
    }
}

TEST_F (EQPanelTest, TypePopupFollowsTheEditorScaleAndWritesTheType)
{
    // Sizes at the scales of the editor.
    const struct
    {
        double scale;
        int width, height, buttonHeight, indent;
    } sizes[] = { { 1.0, 45, 170, 34, 11 }, { 1.5, 67, 255, 51, 16 }, { 0.7, 31, 120, 24, 7 } };

    // At every scale the buttons fill the popup's width and stack top to bottom, with five button
    // heights making the height: 170 = 5 × 34, 255 = 5 × 51, 120 = 5 × 24.
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (s.scale);
        // The scale setting is written while no editor exists and a new one is then opened, so the
        // popup is built at that scale.
        editor.reset();
        setSetting (SettingsFile::scale, s.scale);
        openEditor();

        // The argument is the 0-based band index: 1 builds the popup for Mid band 2.
        auto popup = mid().createTypePopup (1);
        EXPECT_EQ (popup->getWidth(), s.width);
        EXPECT_EQ (popup->getHeight(), s.height);
        for (int i = 0; i < FilterTypePopup::numTypes; ++i)
        {
            EXPECT_EQ (popup->buttons[(size_t)i]->getBounds(),
                       juce::Rectangle<int> (0, i * s.buttonHeight, s.width, s.buttonHeight));
            EXPECT_EQ (popup->buttons[(size_t)i]->getEdgeIndent(), s.indent);
        }
    }

    // Each button writes its type; the band's button, Q text and dot follow through the parameter.
    const auto typeId = bandID ("Mid", 2, typeField);
    const char* const names[] = { "curveHighPassButton", "curveLowShelfButton", "curvePeakButton",
                                  "curveHighShelfButton", "curveLowPassButton" };
    for (int type = 0; type < 5; ++type)
    {
        SCOPED_TRACE (names[type]);
        auto popup = mid().createTypePopup (1);
        EXPECT_EQ (popup->typeParameterID, typeId);
        ASSERT_EQ (popup->buttons[(size_t)type]->getName(), names[type]);

        const auto before = parameterValues();
        popup->buttons[(size_t)type]->triggerClick();
        // Waits, for up to 500 pumps, until the clicked type reaches the parameter; settle then
        // lets the panel catch up with the broadcast.
        TestSupport::pumpMessagesUntil ([&] { return (int)value (typeId) == type; }, 500);
        settle();

        EXPECT_EQ ((int)value (typeId), type);
        // A click may change only the type parameter.
        EXPECT_EQ (changedSince (before), juce::StringArray (typeId));

        auto* typeButton = mid().filterTypeButtons[1];
        for (int icon = 0; icon < 5; ++icon)
            EXPECT_EQ (typeButton->typeIcons[(size_t)icon]->isVisible(), icon == type);

        auto* qKnob = mid().knobs[1 * EQPanel::knobsPerBand + 1];
        // Only the shelves (types 1 and 3) switch the Q knob to its shelf form, and its label text
        // is rebuilt to match.
        EXPECT_EQ (qKnob->shelfQ, type == 1 || type == 3);
        EXPECT_EQ (qKnob->labelDynamic.getText(), qKnob->getTextFromValue (qKnob->getValue()));
        // The dot and its drag constrainer both drop gain for the high pass (0) and the low pass
        // (4), the types whose dot stays on the zero line.
        EXPECT_EQ (midDisplay().dots[1]->gainActive, type != 0 && type != 4);
        EXPECT_EQ (midDisplay().dots[1]->constrainer.gainActive, type != 0 && type != 4);
    }

    // The Side panel's popup writes the Side band, in its band colour.
    auto sidePopup = side().createTypePopup (3);
    // Index 3 on the Side panel is band 4.
    EXPECT_EQ (sidePopup->typeParameterID, bandID ("Side", 4, typeField));
    EXPECT_EQ (sidePopup->colour, juce::Colour (Palette::green));
}

TEST_F (EQPanelTest, TypePopupLeftOpenWritesNothingOnceTheEditorHasGone)
{
    // A host may close the editor's window while the desktop-level popup stays open.
    const auto typeId = bandID ("Mid", 2, typeField);
    auto popup = mid().createTypePopup (1);
    // The panel is told the popup is open before the editor is destroyed, while the popup object
    // itself lives on.
    mid().openedTypePopup = popup.get();
    const auto before = value (typeId);
    // Button 0 writes type 0, so the band must start on another type for an unchanged value to
    // show that nothing was written.
    ASSERT_NE ((int)before, 0);
    editor.reset();

    popup->buttons[0]->triggerClick();
    // The condition never holds, so all 100 pumps run, giving any deferred write its chance to
    // arrive.
    TestSupport::pumpMessagesUntil ([] { return false; }, 100);
    EXPECT_EQ (value (typeId), before);
}

TEST_F (EQPanelTest, DisplayFollowsTheParametersAndBypassedBandsLeaveTheTotal)
{
    // Band 3, a Peak at 5 kHz, raised by 6 dB from the host.
    const auto before = parameterValues();
    setFromHost (bandID ("Mid", 3, gainField), 6.0f);
    settle();

    auto& vis = midDisplay();
    // The dot sits 6 * (224 - 4) / 24 = 55 px above the centre line.
    EXPECT_EQ (vis.dots[2]->getBounds().getCentre(), juce::Point (vis.frequencyToX (5000.0f), 112 - 55));
    EXPECT_NEAR (vis.getBandResponseDb (2, 5000.0f), 6.0, 0.01);
    EXPECT_NEAR (vis.getTotalResponseDb (5000.0f), 6.0, 0.05);
    // Placing the dot from the parameter wrote nothing back.
    EXPECT_EQ (changedSince (before), juce::StringArray (bandID ("Mid", 3, gainField)));

    // The Side display draws this channel as its ghost.
    EXPECT_EQ (side().filterVis.ghost, &vis);
    EXPECT_NEAR (side().filterVis.ghost->getTotalResponseDb (5000.0f), 6.0, 0.05);

    // Bypass disables the band's filter and hides its dot and handles, and the total at 5 kHz
    // falls back to flat.
    setFromHost (bandID ("Mid", 3, bypassField), 1.0f);
    settle();
    EXPECT_FALSE (vis.filters[2]->enabled);
    EXPECT_FALSE (vis.dots[2]->isVisible());
    EXPECT_FALSE (vis.qHandles[2]->isVisible());
    EXPECT_NEAR (vis.getTotalResponseDb (5000.0f), 0.0, 0.05);

    setFromHost (bandID ("Mid", 3, bypassField), 0.0f);
    settle();
    EXPECT_TRUE (vis.dots[2]->isVisible());
    EXPECT_NEAR (vis.getTotalResponseDb (5000.0f), 6.0, 0.05);

    // The other channel's broadcasts leave this display alone.
    setFromHost (bandID ("Side", 3, gainField), -6.0f);
    settle();
    // Side's -6 dB shows only on the Side display; Mid's total stays at +6 dB.
    EXPECT_NEAR (vis.getTotalResponseDb (5000.0f), 6.0, 0.05);
    EXPECT_NEAR (side().filterVis.getTotalResponseDb (5000.0f), -6.0, 0.05);
}

TEST_F (EQPanelTest, AnEditorOpenedBeforeTheHostPreparesRedrawsAtThePreparedRate)
{
    // Hosts may open the editor before the first preparation; the display then draws at its
    // stand-in rate and must take up the rate the host brings.
    setFromHost (bandID ("Mid", 4, gainField), 6.0f);
    settle();
    auto& vis = midDisplay();
    // Before prepareToPlay, the display's filter runs at 44100 Hz.
    ASSERT_EQ (vis.filters[3]->sampleRate, 44100.0);

    // Preparing at 96 kHz while the editor is open must reach the open display.
    processor->prepareToPlay (96000.0, 512);
    settle();

    const auto& record = processor->getBandDisplay (3);
    const auto& filter = *vis.filters[3];
    EXPECT_EQ (filter.sampleRate, 96000.0);
    // The display's filter holds exactly the coefficients that the processor publishes for band 4,
    // in b0, b1, b2, a1, a2 order, so the curve it draws is what the audio runs.
    EXPECT_EQ ((std::vector<double>{ filter.b0, filter.b1, filter.b2, filter.a1, filter.a2 }), record.coefficients);
    // A high shelf at 12 kHz reaches its full +6 dB well above it at 96 kHz.
    EXPECT_NEAR (vis.getBandResponseDb (3, 19000.0f), 6.0, 0.3);
}

TEST_F (EQPanelTest, TheCurveIsWhatIsHeardAtEveryRate)
{
    // A 20 Hz Q 12 +12 dB peak, drawn from single-precision coefficients, peaked at 14 dB at
    // 19.75 Hz at 192 kHz, and at 9.9 dB at 25.75 Hz at 384 kHz. The display draws the audio's
    // double-precision design: the textbook peak at every rate.
    setFromHost (bandID ("Mid", 2, typeField), (float)EqBands::indexOf (EqBands::Type::peak));
    // Position 0 on the frequency axis is the 20 Hz used in the design below; Q and gain are given
    // in their own units.
    setFromHost (bandID ("Mid", 2, freqField), 0.0f);
    setFromHost (bandID ("Mid", 2, qField), 12.0f);
    setFromHost (bandID ("Mid", 2, gainField), 12.0f);

    for (const double rate : { 44100.0, 192000.0, 384000.0 })
    {
        processor->prepareToPlay (rate, 512);
        settle();
        // A fresh textbook design at each rate is the reference; the probes straddle 20 Hz and
        // include the frequencies named in the comment above, with a 1e-4 dB tolerance.
        const auto textbook = TextbookBiquad::design (TextbookBiquad::Kind::peak, rate, 20.0L, 12.0L, 12.0L);
        for (const float f : { 10.0f, 19.0f, 19.75f, 20.0f, 20.5f, 25.75f, 100.0f, 1000.0f })
            EXPECT_NEAR (midDisplay().getBandResponseDb (1, f), TextbookBiquad::magnitudeDb (textbook, rate, f), 1.0e-4)
                << f << " Hz at " << rate;
    }
}

TEST_F (EQPanelTest, GhostAndSpectrumFollowTheirSwitches)
{
    for (const auto on : { false, true })
    {
        // The two switches are set opposite each round, so on both panels each flag is seen both
        // on and off while the other flag is in the opposite state.
        setFromHost (ParameterIds::ghostCurves, on ? 1.0f : 0.0f);
        setFromHost (ParameterIds::spectrumAnalysers, on ? 0.0f : 1.0f);
        settle();

        for (auto* panel : { &mid(), &side() })
        {
            EXPECT_EQ (panel->filterVis.ghostCurvesEnabled, on);
            EXPECT_EQ (panel->filterVis.analysersEnabled, !on);
        }
    }
}

TEST_F (EQPanelTest, BuildsTheBandControlsOnTheirParameters)
{
    auto& panel = side();
    // Four bands of three knobs each.
    ASSERT_EQ (panel.knobs.size(), 12);

    for (int band = 0; band < 4; ++band)
    {
        SCOPED_TRACE (band);
        const auto n = band + 1;
        EXPECT_EQ (panel.knobs[band * 3]->getName(), bandID ("Side", n, freqField));
        EXPECT_EQ (panel.knobs[band * 3 + 1]->getName(), bandID ("Side", n, qField));
        EXPECT_EQ (panel.knobs[band * 3 + 2]->getName(), bandID ("Side", n, gainField));
        EXPECT_EQ (panel.knobs[band * 3]->label.getText(), "Frequency");
        EXPECT_TRUE (panel.knobs[band * 3]->logFrequency);
        EXPECT_EQ (panel.filterTypeButtons[band]->getName(), "filterTypeButtonBand" + juce::String (n));
        EXPECT_EQ (panel.bandBypassButtons[(size_t)band]->getName(), "BypassButtonBand" + juce::String (n));

        // The bypass button is attached to the band's Bypass.
        panel.bandBypassButtons[(size_t)band]->triggerClick();
        // The click reaches the parameter through its attachment, so the test waits for the value
        // to arrive; each band is left bypassed afterwards.
        TestSupport::pumpMessagesUntil ([&] { return value (bandID ("Side", n, bypassField)) > 0.5f; }, 500);
        EXPECT_FLOAT_EQ (value (bandID ("Side", n, bypassField)), 1.0f);
    }

    // Band 3's frequency knob is 70 px wide and band 4's Q knob is 60 px wide.
    EXPECT_EQ (panel.knobs[6]->getBounds(), juce::Rectangle<int> (319, 295, 70, 69));
    EXPECT_EQ (panel.knobs[10]->getBounds(), juce::Rectangle<int> (429, 366, 60, 69));
    // This 532 × 224 size is the one the pixel numbers in the other tests assume.
    EXPECT_EQ (panel.filterVis.getBounds(), juce::Rectangle<int> (16, 15, 532, 224));
    EXPECT_FALSE (panel.filterVis.isMid);
    EXPECT_TRUE (mid().filterVis.isMid);
}
