/*
 * Tests SliderMox, a knob with a value read-out, and its SliderMoxLabelFader. The first group
 * attaches knobs to real parameters of a processor, as the panels do. It checks how values are
 * turned into text (kHz from 1 kHz up, shelf Q on a compressed scale), how typed text is rewritten
 * before it reaches getValueFromText, and that typed values arrive in the parameter and the
 * read-out. The second group calls the fader's mouse handlers and timer callback directly. It
 * checks hover detection by distance moved between checks, leaving onto the labels, how editing
 * suspends the hover logic, and the one-second hide after an edit.
 */
#include "editor/controls/SliderMox.h"
#include "dsp/core/FrequencyAxis.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Attachment = juce::AudioProcessorValueTreeState::SliderAttachment;

// Remembers every text the slider is asked to read a value from.
struct RecordingSlider : SliderMox
{
    // Records the text and then defers to the base class, so a test sees exactly what SliderMox
    // handed to the parser.
    double getValueFromText (const juce::String& text) override
    {
        textsRead.add (text);
        return SliderMox::getValueFromText (text);
    }

    juce::StringArray textsRead;
};

// Both ids name fields of the same band, so the shelf and peak Q knobs drive one parameter.
const juce::String band1Freq = ParameterIds::band ("MidEQBand1", ParameterIds::bandFreq);
const juce::String band1Q = ParameterIds::band ("MidEQBand1", ParameterIds::bandQ);

// Knobs attached to real parameters of a processor, set up as the panels do.
class SliderMoxWithParameters : public ::testing::Test
{
protected:
    // Each value indexes the ids table in makeKnob, so the two lists must stay in the same order.
    enum class Kind
    {
        frequency,
        shelfQ,
        peakQ,
        pan
    };

    RecordingSlider& makeKnob (Kind kind)
    {
        // shelfQ and peakQ share band1Q; only the shelfQ flag set below tells them apart.
        static const juce::String ids[] = { band1Freq, band1Q, band1Q, ParameterIds::midPan };
        // The fixture's OwnedArray owns each knob, so the reference returned here stays valid for
        // the whole test.
        auto& knob = *knobs.add (new RecordingSlider());
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 70, 20);
        knob.setSize (70, 69);
        window.addAndMakeVisible (knob);
        // The knob is tied to the processor's parameter through the ids table, indexed by kind.
        attachments.add (new Attachment (processor.parameters, ids[(int)kind], knob));

        if (kind == Kind::frequency)
        {
            knob.useFrequencyAxis();
            knob.setTextValueSuffix ("Hz");
        }

        // Only the shelfQ kind sets the flag; the frequency, peak and pan knobs get false.
        knob.shelfQ = kind == Kind::shelfQ;
        return knob;
    }

    // Reads the parameter in its own units, not normalised to 0..1.
    float parameterValue (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    juce::String parameterText (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        // Normalises a value in the parameter's units and asks the parameter for its own text,
        // which the tests use as the expected read-out.
        return parameter->getText (parameter->convertTo0to1 (value), 0);
    }

    // What a user does: double-click the read-out, type, press return.
    static void typeInto (SliderMox& knob, const juce::String& text)
    {
        knob.labelDynamic.showEditor();
        ASSERT_NE (knob.labelDynamic.getCurrentTextEditor(), nullptr);
        knob.labelDynamic.getCurrentTextEditor()->setText (text, false);
        // Passing false keeps the typed text, as pressing return would, so it goes through parsing
        // into the slider.
        knob.labelDynamic.hideEditor (false);
    }

    // The processor is declared first, so it outlives the attachments that refer to its
    // parameters.
    MoxduovexAudioProcessor processor;
    RenderTest::HeadlessWindow window;
    // Declared after the knobs, so the attachments go first.
    juce::OwnedArray<RecordingSlider> knobs;
    juce::OwnedArray<Attachment> attachments;
};
} // namespace

TEST_F (SliderMoxWithParameters, FrequencyKnobShowsKiloHertzFromOneKiloHertzUp)
{
    auto& knob = makeKnob (Kind::frequency);

    struct Case
    {
        double position;
        juce::String expected;
    };

    // Below 1 kHz the knob shows the parameter's own text; from 1 kHz up it shows kHz. The tiny
    // nudge keeps the 1 kHz case on the kHz side.
    const Case cases[] = {
        { 0.5, parameterText (band1Freq, 0.5f) }, // about 632 Hz: the parameter's own text
        { 0.9, "10kHz" },                         // about 10024 Hz
        { 1.0, "20kHz" },
        { FrequencyAxis::frequencyToPosition (1000.0) + 1.0e-9, "1kHz" },
        { FrequencyAxis::frequencyToPosition (1500.0), "1.5kHz" },
        { FrequencyAxis::frequencyToPosition (19999.0), "20kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (knob.getTextFromValue (c.position), c.expected) << c.position;

    // Pins the first case's expected text, so the Hz branch is really being compared against a Hz
    // string.
    EXPECT_EQ (parameterText (band1Freq, 0.5f), "632.5Hz");
}

TEST_F (SliderMoxWithParameters, ShelfQIsShownOnItsCompressedScale)
{
    auto& shelf = makeKnob (Kind::shelfQ);
    auto& peak = makeKnob (Kind::peakQ);

    // The shelf knob's 0.2 to 12 range is shown squeezed onto the Q scale: 12 reads as 2.5, 6.1 as
    // 1.35, and 0.2 stays 0.2. The peak knob shows 12 as 12.
    EXPECT_EQ (shelf.getTextFromValue (12.0), parameterText (band1Q, 2.5f));
    EXPECT_EQ (shelf.getTextFromValue (0.2), parameterText (band1Q, 0.2f));
    EXPECT_EQ (shelf.getTextFromValue (6.1), parameterText (band1Q, 1.35f));
    EXPECT_EQ (peak.getTextFromValue (12.0), parameterText (band1Q, 12.0f));
}

// With no parameter attached, the text comes from the slider's decimal places and suffix.
TEST (SliderMox, WithoutParameterTextUsesDecimalsAndSuffix)
{
    SliderMox knob;
    knob.setRange (0.0, 20000.0);
    knob.setTextValueSuffix ("Hz");

    knob.setNumDecimalPlacesToDisplay (1);
    EXPECT_EQ (knob.getTextFromValue (999.04), "999.0Hz");
    EXPECT_EQ (knob.getTextFromValue (1500.0), "1500.0Hz");

    // showKHz switches values of 1000 and up to kHz; 999.04 stays in Hz.
    knob.showKHz = true;
    EXPECT_EQ (knob.getTextFromValue (1500.0), "1.5kHz");
    EXPECT_EQ (knob.getTextFromValue (999.04), "999.0Hz");

    knob.setNumDecimalPlacesToDisplay (0);
    // With no decimals, 999.6 prints as 1000Hz. The raw value is below 1000, so it keeps the Hz
    // form even though it rounds up.
    EXPECT_EQ (knob.getTextFromValue (999.6), "1000Hz");
}

TEST_F (SliderMoxWithParameters, TypedValuesAreRewrittenForTheParameterTextParsers)
{
    struct Case
    {
        Kind kind;
        const char* typed;
        const char* handedOver;
    };

    // Expected rewrites, by case: kHz in any case or spacing becomes Hz (2.5 to 2500), a plain
    // number is unchanged, a shelf 2.5 maps back to 12, a peak 2.5 is unchanged, an L pan becomes
    // negative, and an R pan is lower-cased.
    const Case cases[] = {
        { Kind::frequency, "2.5kHz", "2500abc" }, { Kind::frequency, "2.5 KHZ", "2500abc" },
        { Kind::frequency, "500", "500abc" },     { Kind::shelfQ, "2.5", "12abc" },
        { Kind::peakQ, "2.5", "2.5abc" },         { Kind::pan, "30%L", "-30abc" },
        { Kind::pan, "30%R", "30%rabc" },         { Kind::pan, "-12", "-12abc" },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh knob, so textsRead holds only what this typing produced.
        auto& knob = makeKnob (c.kind);
        typeInto (knob, c.typed);
        EXPECT_EQ (knob.textsRead.joinIntoString ("|"), c.handedOver) << c.typed;
    }
}

TEST_F (SliderMoxWithParameters, TypedValuesReachTheParameterAndTheReadOut)
{
    struct Case
    {
        Kind kind;
        const char* typed;
        juce::String id;
        float expectedValue;
        const char* expectedText;
    };

    // Pan is stored in percent with left negative. The frequency parameter stores the axis
    // position, not hertz. A shelf Q typed as 2.5 is stored as 12.
    const Case cases[] = {
        { Kind::pan, "30%L", ParameterIds::midPan, -30.0f, "30.0%L" },
        { Kind::pan, "30%R", ParameterIds::midPan, 30.0f, "30.0%R" },
        { Kind::frequency, "2.5kHz", band1Freq, (float)FrequencyAxis::frequencyToPosition (2500.0), "2.5kHz" },
        { Kind::frequency, "440", band1Freq, (float)FrequencyAxis::frequencyToPosition (440.0), "440.0Hz" },
        { Kind::shelfQ, "2.5", band1Q, 12.0f, "2.50" },
        { Kind::peakQ, "0.7", band1Q, 0.7f, "0.70" },
    };

    for (const auto& c : cases)
    {
        auto& knob = makeKnob (c.kind);
        typeInto (knob, c.typed);

        EXPECT_NEAR (parameterValue (c.id), c.expectedValue, 1.0e-4f) << c.typed;
        EXPECT_EQ (knob.labelDynamic.getText(), c.expectedText) << c.typed;
        // After the commit, the fader is expected to have left editing and started its hide timer.
        EXPECT_FALSE (knob.labelFader.isEditing);
        EXPECT_TRUE (knob.labelFader.isTimerRunning (SliderMoxLabelFader::hideTimerId));
    }
}

//==============================================================================
namespace
{
// A knob on its own at the origin, so local and screen positions coincide.
struct FaderFixture
{
    FaderFixture()
    {
        knob.setBounds (0, 0, 70, 69);
        window.addAndMakeVisible (knob);
    }

    // Events are built relative to the knob and handed straight to the fader, bypassing the mouse
    // system.
    void enter (int x, int y) { fader.mouseEnter (RenderTest::mouseEvent (knob, { (float)x, (float)y })); }
    void move (int x, int y) { fader.mouseMove (RenderTest::mouseEvent (knob, { (float)x, (float)y })); }
    void exit (int x, int y) { fader.mouseExit (RenderTest::mouseEvent (knob, { (float)x, (float)y })); }
    // Calling timerCallback directly lets each test decide when a check happens, without waiting
    // for real time.
    void tick (int timerId) { fader.timerCallback (timerId); }

    bool fading() { return fader.animator.isAnimating (&knob.labelDynamic); }

    // Where the running fade ends.
    float fadeTarget()
    {
        // Passing true jumps the animation to its end, so the alpha read next is the fade's
        // target; it also ends the fade.
        fader.animator.cancelAnimation (&knob.labelDynamic, true);
        return knob.labelDynamic.getAlpha();
    }

    RenderTest::HeadlessWindow window;
    SliderMox knob;
    // The knob is declared before this reference, so it already exists when the reference is
    // bound.
    SliderMoxLabelFader& fader{ knob.labelFader };
};
} // namespace

TEST (SliderMoxLabelFader, PlacesBothLabelsUnderTheKnobAndStartsHidden)
{
    SliderMox knob;
    knob.setBounds (0, 0, 60, 69);

    // On a 69 px high knob both labels fill the bottom 20 px strip, starting at y = 69 - 20 = 49.
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 49, 60, 20));
    EXPECT_EQ (knob.labelDynamic.getBounds(), juce::Rectangle<int> (0, 49, 60, 20));
    EXPECT_EQ (knob.labelDynamic.getAlpha(), 0.0f);
    // A higher child index puts the dynamic label above the static one, so it is drawn on top and
    // receives clicks.
    EXPECT_GT (knob.getIndexOfChildComponent (&knob.labelDynamic), knob.getIndexOfChildComponent (&knob.label));
    EXPECT_TRUE (knob.labelDynamic.isEditableOnDoubleClick());
    EXPECT_FALSE (knob.labelDynamic.isEditableOnSingleClick());
}

TEST (SliderMoxLabelFader, MovingAcrossTheKnobNeverShowsTheValue)
{
    FaderFixture f;
    f.enter (5, 20);

    // Every check finds the pointer at least 10 px from where the previous one found it.
    for (int i = 1; i <= 20; ++i)
    {
        // x flips between 15 and 5 on every step, so each check sees a move of at least 10 px; y
        // cycles through 20, 28 and 36.
        f.move (5 + (i % 2) * 10, 20 + (i % 3) * 8);
        f.tick (SliderMoxLabelFader::hoverTimerId);

        ASSERT_FALSE (f.fading()) << i;
        // While the pointer keeps moving, the hover timer stays running for the next check.
        ASSERT_TRUE (f.fader.isTimerRunning (SliderMoxLabelFader::hoverTimerId)) << i;
    }

    EXPECT_EQ (f.knob.labelDynamic.getAlpha(), 0.0f);
}

TEST (SliderMoxLabelFader, RestingShowsTheValueWithinTwoChecks)
{
    {
        // Small jitter below the threshold counts as resting.
        FaderFixture f;
        // Moving before entering sets the last known position. The later 3 x 2 px shift is the
        // jitter.
        f.move (30, 20);
        f.enter (30, 20);
        f.move (33, 22);
        f.tick (SliderMoxLabelFader::hoverTimerId);

        EXPECT_TRUE (f.fading());
        // Once the value is shown, the hover timer is stopped.
        EXPECT_FALSE (f.fader.isTimerRunning (SliderMoxLabelFader::hoverTimerId));
        EXPECT_EQ (f.fadeTarget(), 1.0f);
    }
    {
        // Entering without any move since the last visit: the first check measures from a stale
        // position, the second one shows the value.
        FaderFixture f;
        // The visit at (2, 2) leaves a stale position behind; calling fadeTarget ends the hide
        // fade before the new entry.
        f.move (2, 2);
        f.exit (200, 200);
        f.fadeTarget();
        f.enter (40, 30);
        // The first check measures from (2, 2) to (40, 30), which counts as movement. The second
        // measures from (40, 30) to itself, which counts as resting.
        f.tick (SliderMoxLabelFader::hoverTimerId);
        EXPECT_FALSE (f.fading());
        f.tick (SliderMoxLabelFader::hoverTimerId);
        EXPECT_TRUE (f.fading());
        EXPECT_EQ (f.fadeTarget(), 1.0f);
    }
}

TEST (SliderMoxLabelFader, LeavingOntoALabelKeepsTheValueAndLeavingTheKnobHidesIt)
{
    FaderFixture f;
    f.enter (30, 20);
    f.move (30, 20);
    f.tick (SliderMoxLabelFader::hoverTimerId);
    f.fadeTarget();

    // The labels lie inside the slider: this exit is only a move onto the value label.
    f.exit (30, 60);
    // (30, 60) lies inside the 70 x 69 knob, so the pointer still counts as over it.
    EXPECT_TRUE (f.fader.mouseIsOver);
    EXPECT_FALSE (f.fading());
    EXPECT_EQ (f.knob.labelDynamic.getAlpha(), 1.0f);

    // y = 75 is below the knob's 69 px height, so this is a real exit.
    f.exit (30, 75);
    EXPECT_FALSE (f.fader.mouseIsOver);
    EXPECT_TRUE (f.fading());
    EXPECT_LT (f.fadeTarget(), 0.01f);
    // Still visible, so it still takes the double-click that opens its editor.
    EXPECT_TRUE (f.knob.labelDynamic.isVisible());
}

TEST (SliderMoxLabelFader, EditingSuspendsTheHoverLogicAndHidesASecondAfterwards)
{
    FaderFixture f;
    // The read-out starts at the fader's hidden alpha, as it would after a fade-out.
    f.knob.labelDynamic.setAlpha (SliderMoxLabelFader::hiddenAlpha);

    // A double-click on the faded read-out opens the editor and shows it at once.
    f.knob.labelDynamic.mouseDoubleClick (RenderTest::mouseEvent (f.knob.labelDynamic, { 30.0f, 10.0f }, {}, 2));
    ASSERT_TRUE (f.knob.labelDynamic.isBeingEdited());
    EXPECT_EQ (f.knob.labelDynamic.getAlpha(), 1.0f);
    EXPECT_TRUE (f.fader.isEditing);

    // While editing, entering neither marks the pointer as over the knob nor starts the hover
    // timer.
    f.enter (30, 20);
    EXPECT_FALSE (f.fader.mouseIsOver);
    EXPECT_FALSE (f.fader.isTimerRunning (SliderMoxLabelFader::hoverTimerId));

    f.exit (30, 200);
    EXPECT_FALSE (f.fading());

    // Closing the editor without a change still hides the read-out a second later.
    f.knob.labelDynamic.hideEditor (true);
    EXPECT_FALSE (f.fader.isEditing);
    // Closing the editor, even without changes, starts the hide timer with a 1000 ms interval.
    EXPECT_EQ (f.fader.getTimerInterval (SliderMoxLabelFader::hideTimerId), 1000);

    f.tick (SliderMoxLabelFader::hideTimerId);
    EXPECT_FALSE (f.fader.isTimerRunning (SliderMoxLabelFader::hideTimerId));
    EXPECT_LT (f.fadeTarget(), 0.01f);
    EXPECT_TRUE (f.knob.labelDynamic.isVisible());
}

TEST (SliderMoxLabelFader, HideAfterAnEditKeepsTheValueWhileThePointerIsOver)
{
    FaderFixture f;
    f.knob.labelDynamic.setAlpha (1.0f);
    // Calling editingFinished directly arms the hide timer without opening an editor.
    f.fader.editingFinished();

    f.enter (30, 20);
    // The pointer is over the knob when the hide timer fires, so the read-out stays shown and both
    // timers end up stopped.
    f.tick (SliderMoxLabelFader::hideTimerId);

    EXPECT_FALSE (f.fading());
    EXPECT_FALSE (f.fader.isTimerRunning (SliderMoxLabelFader::hoverTimerId));
    EXPECT_FALSE (f.fader.isTimerRunning (SliderMoxLabelFader::hideTimerId));
    EXPECT_EQ (f.knob.labelDynamic.getAlpha(), 1.0f);
}
