#pragma once

#include "editor/shell/MoxduovexAudioProcessorEditor.h"
#include "parameters/ParameterIds.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "state/ProductFolders.h"
#include "state/SettingsFile.h"
#include "support/MessagePump.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace EditorTest
{
// The settings file every processor of the test binary reads when it is constructed.
inline juce::File settingsFile()
{
    return ProductFolders::productDataFolder().getChildFile (ProductFolders::settingsFileName);
}

// A processor and, once openEditor is called, its editor. The settings file is removed before and
// after, so a test that saves a scale leaves nothing behind for the next one.
class EditorFixture : public ::testing::Test
{
protected:
    EditorFixture() { (void)settingsFile().deleteFile(); }

    ~EditorFixture() override
    {
        editor.reset();
        processor.reset();
        (void)settingsFile().deleteFile();
    }

    // Sets a setting in the processor's tree, as if the settings file had held it.
    void setSetting (const char* type, const juce::var& value)
    {
        processor->settingsTree.getOrCreateChildWithName (type, nullptr)
            .setProperty (SettingsFile::value, value, nullptr);
    }

    MoxduovexAudioProcessorEditor& openEditor()
    {
        editor = std::make_unique<MoxduovexAudioProcessorEditor> (*processor);
        return *editor;
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor->parameters.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // A parameter's value in its own units (Hz positions, dB, ...).
    float value (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Sets a parameter as a host would, in its own units.
    void setFromHost (const juce::String& id, float plainValue)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    // Every parameter's normalised value, by identifier.
    std::map<juce::String, float> parameterValues()
    {
        std::map<juce::String, float> values;
        for (const auto& id : processor->parameterIds)
            values[id] = parameter (id).getValue();
        return values;
    }

    // The identifiers whose values differ from an earlier parameterValues().
    juce::StringArray changedSince (const std::map<juce::String, float>& before)
    {
        juce::StringArray changed;
        for (const auto& [id, previous] : before)
            if (parameter (id).getValue() != previous)
                changed.add (id);
        return changed;
    }

    std::unique_ptr<MoxduovexAudioProcessor> processor = std::make_unique<MoxduovexAudioProcessor>();
    std::unique_ptr<MoxduovexAudioProcessorEditor> editor;
};

inline juce::String bandID (const char* channel, int bandNumber, int field)
{
    return ParameterIds::band (juce::String (channel) + "EQBand" + juce::String (bandNumber), field);
}

// Presses a component at its centre with the left button, drags it so that its top-left would land
// on target (in its parent's coordinates) and releases it, as the mouse would.
inline void drag (juce::Component& c, juce::Point<int> target)
{
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> grab ((float)c.getWidth() / 2.0f, (float)c.getHeight() / 2.0f);
    c.mouseDown (RenderTest::mouseEvent (c, grab, leftButton));

    c.mouseDrag (RenderTest::mouseEvent (c, grab + (target - c.getPosition()).toFloat(), leftButton));
    c.mouseUp (RenderTest::mouseEvent (c, grab + (target - c.getPosition()).toFloat()));
}

// A press and release at the component's centre; a double-click is two of them, the second also
// delivered as a double-click.
inline void click (juce::Component& c, int numberOfClicks = 1)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (RenderTest::mouseEvent (c, centre, leftButton, numberOfClicks));
    if (numberOfClicks == 2)
        c.mouseDoubleClick (RenderTest::mouseEvent (c, centre, leftButton, numberOfClicks));
    c.mouseUp (RenderTest::mouseEvent (c, centre, {}, numberOfClicks));
}

inline void doubleClick (juce::Component& c)
{
    click (c);
    click (c, 2);
}

inline void dragCentreTo (juce::Component& c, juce::Point<int> centre)
{
    drag (c, centre - juce::Point (c.getWidth() / 2, c.getHeight() / 2));
}
} // namespace EditorTest
