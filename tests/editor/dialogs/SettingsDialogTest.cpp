/*
 * Tests SettingsDialog against a real processor, deleting the settings.xml file in the processor's
 * data folder before and after each test. Pixel checks pin the panel, the separator and the row
 * positions, and the version label's place and text. Further tests check that the row boxes drive
 * their parameters and follow them back, that the OpenGL box shows the stored choice, that a
 * choice is written to the file only once it is made, and that the close cross hides the dialog.
 */
#include "editor/dialogs/SettingsDialog.h"

#include "editor/look/Palette.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "support/FindChild.h"
#include "support/MessagePump.h"
#include "support/RenderTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
class SettingsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { settingsFile().deleteFile(); }

    void TearDown() override
    {
        // Pending messages are handled first, so any write still queued lands before the file is
        // removed and cannot leak into the next test.
        TestSupport::pumpMessages (20);
        settingsFile().deleteFile();
    }

    juce::File settingsFile() const { return juce::File (processor.productDataFolder).getChildFile ("settings.xml"); }

    juce::String storedOpenGLValue() const
    {
        const auto xml = juce::parseXML (settingsFile());
        if (xml == nullptr || xml->getChildByName ("useOpenGL") == nullptr)
            return "<none>";
        return xml->getChildByName ("useOpenGL")->getStringAttribute ("value");
    }

    float raw (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    MoxduovexAudioProcessor processor;
};
} // namespace

TEST_F (SettingsDialogTest, PanelRowsSeparatorAndVersionSitWhereTheyShould)
{
    SettingsDialog dialog (processor);
    dialog.setBounds (0, 0, 987, 526);
    const auto image = RenderTest::render (dialog);

    const auto isPanel = [&] (int x, int y) { return image.getPixelAt (x, y) == colourPanel; };
    // The panel spans y = 127 to 395; x = 314 and x = 715 lie outside it.
    EXPECT_FALSE (isPanel (320, 126));
    EXPECT_TRUE (isPanel (320, 127));
    EXPECT_TRUE (isPanel (320, 395));
    EXPECT_FALSE (isPanel (320, 396));
    EXPECT_FALSE (isPanel (314, 200));
    EXPECT_FALSE (isPanel (715, 200));

    // A 1 px separator at y = 354 is the panel overlaid with the light text colour at alpha 0x4c.
    EXPECT_TRUE (isPanel (500, 353));
    EXPECT_FALSE (isPanel (500, 354));
    EXPECT_TRUE (isPanel (500, 355));
    EXPECT_TRUE (RenderTest::isNear (image.getPixelAt (500, 354),
                                     colourPanel.overlaidWith (colourTextLight.withAlpha ((juce::uint8)0x4c))));

    EXPECT_EQ (dialog.getRowBox (SettingsDialog::openGLRow).getBounds(), juce::Rectangle<int> (465, 312, 234, 25));
    EXPECT_EQ (dialog.getRowBox (SettingsDialog::oversamplingRow).getY(), 180);

    juce::Label* version = nullptr;
    // The version label is found by the " v" in its text.
    for (auto* child : dialog.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().contains (" v"))
            version = label;
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getBounds(), juce::Rectangle<int> (327, 363, 370, 25));
    EXPECT_EQ (version->getText(), juce::String ("Mox Duovex v") + MOXDUOVEX_VERSION_STRING);
}

TEST_F (SettingsDialogTest, ParameterBoxesFollowAndDriveTheirParameters)
{
    SettingsDialog dialog (processor);

    struct Case
    {
        int row;
        const char* item;
        const char* parameter;
        float expected;
    };

    // A box's parameter holds the index of the choice, so 4x gives 2, and both Best and Off give
    // their own indices.
    for (const auto& c : { Case{ SettingsDialog::oversamplingRow, "4x", "paramOversampling", 2.0f },
                           Case{ SettingsDialog::offlineQualityRow, "Best", "paramOfflineQuality", 1.0f },
                           Case{ SettingsDialog::ghostCurvesRow, "Off", "paramGhostCurves", 0.0f },
                           Case{ SettingsDialog::spectrumAnalysersRow, "Off", "paramSpectrumAnalysers", 0.0f } })
    {
        auto& box = dialog.getRowBox (c.row);
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == c.item)
                box.setSelectedItemIndex (i);
        // Selecting an item reports the change asynchronously, so the messages are pumped before
        // the parameter is read.
        TestSupport::pumpMessages (20);

        EXPECT_EQ (raw (c.parameter), c.expected) << c.item;
    }

    auto* oversampling = processor.parameters.getParameter ("paramOversampling");
    // The other direction: setting the parameter to 4 makes the box show 16x.
    oversampling->setValueNotifyingHost (oversampling->convertTo0to1 (4.0f));
    EXPECT_EQ (dialog.getRowBox (SettingsDialog::oversamplingRow).getText(), "16x");
}

TEST_F (SettingsDialogTest, OpenGLBoxShowsTheStoredChoice)
{
    // Only a stored "0.0" shows Off; "1.0", an empty value and a missing child all show On.
    const std::pair<const char*, const char*> cases[] = {
        { "0.0", "Off" }, { "1.0", "On" }, { "", "On" }, { nullptr, "On" }
    };

    for (auto& [stored, shown] : cases)
    {
        processor.settingsTree.removeChild (processor.settingsTree.getChildWithName ("useOpenGL"), nullptr);
        if (stored != nullptr)
            processor.settingsTree.getOrCreateChildWithName ("useOpenGL", nullptr)
                .setProperty ("value", stored, nullptr);

        SettingsDialog dialog (processor);
        EXPECT_EQ (dialog.getRowBox (SettingsDialog::openGLRow).getText(), shown)
            << (stored != nullptr ? stored : "no child");
    }
}

TEST_F (SettingsDialogTest, ChoosingOpenGLOffWritesTheSettingsFileAtOnce)
{
    // With an empty stored value, merely showing the dialog must neither write the file nor change
    // the value.
    processor.settingsTree.getChildWithName ("useOpenGL").setProperty ("value", "", nullptr);
    SettingsDialog dialog (processor);
    TestSupport::pumpMessages (20);
    EXPECT_FALSE (settingsFile().exists()) << "showing the dialog wrote the settings";
    EXPECT_EQ (processor.settingsTree.getChildWithName ("useOpenGL")["value"].toString(), "");

    // A choice made in the box reports itself asynchronously; the file is written when it arrives.
    dialog.getRowBox (SettingsDialog::openGLRow).setSelectedId (1);
    TestSupport::pumpMessages (20);
    EXPECT_EQ (storedOpenGLValue(), "0.0");
    EXPECT_EQ (processor.settingsTree.getChildWithName ("useOpenGL")["value"].toString(), "0.0");

    dialog.getRowBox (SettingsDialog::openGLRow).setSelectedId (2);
    TestSupport::pumpMessages (20);
    EXPECT_EQ (storedOpenGLValue(), "1.0");
}

TEST_F (SettingsDialogTest, CloseCrossHidesTheDialog)
{
    SettingsDialog dialog (processor);
    dialog.setVisible (true);
    // The button named closeButton is found among the children and its click passed to the
    // dialog's handler.
    dialog.buttonClicked (findChild<juce::Button> (dialog, "closeButton"));
    EXPECT_FALSE (dialog.isVisible());
}
