/*
 * Unit tests of EditHistory, reached through the editHistory member of a MoxduovexAudioProcessor,
 * with a fixture that fakes the clock and writes parameters in the two ways the history must tell
 * apart. edit() opens a ScopedAction and writes through writeFromEditor, which is recorded.
 * automate() calls setValueNotifyingHost directly, which must never be recorded. The tests check
 * exact restoration of raw values, step names, empty actions, the step limit, the joining of wheel
 * turns by time, undo waiting for an open action, clears requested from another thread, and
 * listener calls.
 */
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"

#include <gtest/gtest.h>

#include <thread>

// The edit history on its own, driven as the editor's seams drive it: actions opened around what
// the user does, parameters touched before they are written. The seams themselves are tested with
// the editor (tests/editor/shell/UndoRedoTest.cpp).
namespace
{
using namespace ParameterIds;

class EditHistoryTest : public ::testing::Test
{
protected:
    EditHistoryTest()
    {
        // The history reads time from this lambda instead of a real clock, so the tests move time
        // by hand through now. The units are milliseconds, starting at 1000.
        history.clock = [this] { return now; };
    }

    // These are raw values in each parameter's own units, in processor order. They are compared
    // with ==, so undo must restore them bit for bit.
    std::vector<float> rawValues() const
    {
        std::vector<float> values;
        for (auto* raw : processor.rawParameterValues)
            values.push_back (raw->load());
        return values;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor.parameters.getParameter (id); }
    float raw (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    // One user action writing each parameter to a normalised value.
    void edit (std::initializer_list<std::pair<juce::String, float>> writes)
    {
        // Every write in one call shares this action, so together they make at most one undo step.
        const EditHistory::ScopedAction action (history);
        for (const auto& [id, normalised] : writes)
            history.writeFromEditor (parameter (id), normalised);
    }

    // A host writing a parameter: no touch, no action of its own.
    void automate (const juce::String& id, float normalised) { parameter (id).setValueNotifyingHost (normalised); }

    // history is a reference into this member, so processor must stay declared before it.
    MoxduovexAudioProcessor processor;
    EditHistory& history = processor.editHistory;
    double now = 1000.0;
};
} // namespace

TEST_F (EditHistoryTest, UndoAndRedoPutBackExactlyTheValuesOfEveryParameter)
{
    // Every parameter written to values that need not survive a trip through 0..1 unchanged.
    juce::Random random (7);
    // The Random is seeded, so the 20 rounds are the same on every run.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        const auto before = rawValues();
        {
            const EditHistory::ScopedAction action (history);
            for (auto* p : processor.getParameters())
                history.writeFromEditor (*static_cast<juce::RangedAudioParameter*> (p), random.nextFloat());
        }
        const auto after = rawValues();
        // This guards against a round that changed nothing and so would leave no step.
        ASSERT_NE (before, after);

        ASSERT_TRUE (history.undo());
        EXPECT_EQ (rawValues(), before);
        ASSERT_TRUE (history.redo());
        EXPECT_EQ (rawValues(), after);
    }

    // Each of the 20 rounds left exactly one step: none were joined and none were dropped.
    EXPECT_EQ (history.getNumUndoSteps(), 20);
}

TEST_F (EditHistoryTest, StepsAreNamedAfterTheFirstParameterTheyChangedUnlessNamed)
{
    edit ({ { band ("MidEQBand2", bandGain), 0.7f } });
    EXPECT_EQ (history.getUndoName(), "Mid EQ Band 2 Gain");

    // Only the first write names the step, so midDrive, written second, does not.
    edit ({ { band ("SideEQBand4", bandFreq), 0.1f }, { midDrive, 0.5f } });
    EXPECT_EQ (history.getUndoName(), "Side EQ Band 4 Frequency");

    edit ({ { compressor (1, compressorKnee), 0.5f } });
    EXPECT_EQ (history.getUndoName(), "Side Compressor Knee Width");

    {
        // Nested named actions form a single step, and the innermost name wins. One undo goes
        // straight back to the Knee step.
        const EditHistory::ScopedAction outer (history, "Mid EQ Band 1");
        const EditHistory::ScopedAction inner (history, "Reset Mid EQ Band 1");
        history.writeFromEditor (parameter (band ("MidEQBand1", bandQ)), 0.9f);
    }
    EXPECT_EQ (history.getUndoName(), "Reset Mid EQ Band 1");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.getRedoName(), "Reset Mid EQ Band 1");
    EXPECT_EQ (history.getUndoName(), "Side Compressor Knee Width");
}

TEST_F (EditHistoryTest, ActionsThatChangeNothingLeaveNoStep)
{
    // This writes midDrive its own current value, which is an action that changes nothing.
    edit ({ { midDrive, parameter (midDrive).getValue() } });
    {
        const EditHistory::ScopedAction action (history);
        // A touch with no write records nothing either.
        history.touch (processor.parameters.getParameter ("paramMidInGain")->getParameterIndex());
    }

    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.undo());
    EXPECT_FALSE (history.redo());
}

TEST_F (EditHistoryTest, KeepsAtLeastAHundredStepsAndANewActionDropsWhatCouldBeRedone)
{
    std::vector<float> gains{ raw (midInGain) };
    for (int i = 1; i <= 150; ++i)
    {
        // There are 150 edits, to i/150. gains[i] holds the raw value after edit i, and gains[0]
        // holds the start.
        edit ({ { midInGain, (float)i / 150.0f } });
        gains.push_back (raw (midInGain));
    }

    // Only bounds are checked: the history may keep anything from 100 steps up to maxSteps.
    EXPECT_GE (history.getNumUndoSteps(), 100);
    EXPECT_LE (history.getNumUndoSteps(), EditHistory::maxSteps);

    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE (history.undo()) << i;

    // Undoing the 100 newest steps from edit 150 lands on edit 50, whichever older steps were
    // dropped.
    EXPECT_EQ (raw (midInGain), gains[50]);
    EXPECT_EQ (history.getNumRedoSteps(), 100);

    edit ({ { sideDrive, 0.5f } });
    EXPECT_FALSE (history.canRedo());
    EXPECT_EQ (history.getUndoName(), "Side Drive");

    // Undoing the new step returns to the midInGain steps, still at edit 50's value.
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.getUndoName(), "Mid In Gain");
    EXPECT_EQ (raw (midInGain), gains[50]);
}

TEST_F (EditHistoryTest, HostAutomationIsNeverRecordedEvenInTheMiddleOfAnAction)
{
    const auto driveBefore = raw (midDrive);
    const auto panBefore = raw (midPan);

    automate (sideOutGain, 0.2f);
    {
        const EditHistory::ScopedAction drag (history);
        history.writeFromEditor (parameter (midDrive), 0.3f);
        automate (midPan, 0.9f);
        history.writeFromEditor (parameter (midDrive), 0.6f);
    }
    automate (sideOutGain, 0.8f);

    // Both midDrive writes merge into one step, and none of the automation is recorded.
    ASSERT_EQ (history.getNumUndoSteps(), 1);
    const auto panAutomated = raw (midPan);
    const auto outAutomated = raw (sideOutGain);

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (raw (midDrive), driveBefore);
    EXPECT_EQ (raw (midPan), panAutomated);
    EXPECT_EQ (raw (sideOutGain), outAutomated);
    // This checks that the automated pan really moved, so the check above it is meaningful.
    EXPECT_NE (raw (midPan), panBefore);
}

TEST_F (EditHistoryTest, WheelTurnsCloseInTimeOnTheSameParametersJoin)
{
    const auto wheel = [this] (const juce::String& id, float normalised)
    {
        // The WheelInput lives across the edit, which marks that edit as a wheel turn.
        const EditHistory::WheelInput input;
        edit ({ { id, normalised } });
    };

    const auto start = raw (midDrive);
    wheel (midDrive, 0.1f);
    // The gaps of 300 and 499 ms are each under half a second, so all three turns join.
    now += 300.0;
    wheel (midDrive, 0.2f);
    now += 499.0; // measured from the turn before, not the first
    wheel (midDrive, 0.3f);
    EXPECT_EQ (history.getNumUndoSteps(), 1);

    // A gap of exactly 500 ms after the previous turn starts a new step.
    now += 500.0;
    wheel (midDrive, 0.4f);
    EXPECT_EQ (history.getNumUndoSteps(), 2) << "half a second later";

    now += 10.0;
    wheel (sideDrive, 0.4f);
    EXPECT_EQ (history.getNumUndoSteps(), 3) << "another parameter";

    now += 10.0;
    // An ordinary edit between two wheel turns of sideDrive breaks the chain, making steps 4 and
    // 5.
    edit ({ { sideDrive, 0.5f } });
    now += 10.0;
    wheel (sideDrive, 0.6f);
    EXPECT_EQ (history.getNumUndoSteps(), 5) << "a drag in between";

    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    // After four undos only the joined step remains, ending at its last turn's 0.3.
    EXPECT_FLOAT_EQ (parameter (midDrive).getValue(), 0.3f);
    ASSERT_TRUE (history.undo());
    // The joined step undoes all three turns at once.
    EXPECT_EQ (raw (midDrive), start);

    // Turned and turned back within the half second: nothing is left to undo.
    ASSERT_TRUE (history.redo());
    now += 1000.0;
    wheel (midDrive, 0.5f);
    now += 100.0;
    wheel (midDrive, 0.3f);
    // After the redo, the new step went from 0.3 to 0.5 and back to 0.3. It is dropped, leaving
    // only the redone joined step.
    EXPECT_EQ (history.getNumUndoSteps(), 1);
    EXPECT_EQ (history.getUndoName(), "Mid Drive");
}

TEST_F (EditHistoryTest, UndoWaitsForTheOpenActionAndItsWritesAreNotNewSteps)
{
    edit ({ { midDrive, 0.5f } });

    {
        const EditHistory::ScopedAction drag (history);
        history.writeFromEditor (parameter (sideDrive), 0.5f);
        // Undo refuses while the drag's action is still open.
        EXPECT_FALSE (history.undo());
    }

    // The drag still became its own step once its action closed.
    ASSERT_EQ (history.getNumUndoSteps(), 2);
    ASSERT_TRUE (history.undo());
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.getNumUndoSteps(), 0);
    EXPECT_EQ (history.getNumRedoSteps(), 2);
}

TEST_F (EditHistoryTest, AClearRequestedFromAnotherThreadTakesEffectBeforeTheNextUse)
{
    edit ({ { midDrive, 0.5f } });
    ASSERT_TRUE (history.canUndo());

    // The thread is joined before checking, so only the deferred effect of the request is tested.
    std::thread host ([this] { history.requestClear(); });
    host.join();

    EXPECT_FALSE (history.canUndo());
    EXPECT_EQ (history.getUndoName(), "");

    // A restore in the middle of a drag: what the drag began with belongs to the old state.
    {
        const EditHistory::ScopedAction drag (history);
        history.writeFromEditor (parameter (midDrive), 0.1f);
        history.requestClear();
        // This write, made after the clear request but still inside the same action, must leave no
        // step either.
        history.writeFromEditor (parameter (midDrive), 0.2f);
    }
    EXPECT_FALSE (history.canUndo());
}

TEST_F (EditHistoryTest, ListenersHearEveryChange)
{
    struct Counter : EditHistory::Listener
    {
        void editHistoryChanged() override { ++changes; }
        int changes = 0;
    } counter;

    history.addListener (&counter);
    edit ({ { midDrive, 0.5f } });
    history.undo();
    history.redo();
    history.clear();
    history.removeListener (&counter);

    // One call each for the edit, the undo, the redo and the clear.
    EXPECT_EQ (counter.changes, 4);
}
