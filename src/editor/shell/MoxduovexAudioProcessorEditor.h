#pragma once

#include "editor/compressor/CompressorPanel.h"
#include "editor/controls/SwitchButton.h"
#include "editor/dialogs/PresetSaveDialog.h"
#include "editor/dialogs/SettingsDialog.h"
#include "editor/eq/EQPanel.h"
#include "editor/global/GlobalPanel.h"
#include "editor/look/LookAndFeelCustom.h"
#include "editor/look/LookAndFeelVariants.h"
#include "editor/meters/MetersPanel.h"
#include "editor/shell/Navbar.h"
#include "editor/shell/PresetBrowser.h"
#include "history/GestureRecorder.h"
#include "plugin/windows/HostWindowFollower.h"
#include "plugin/windows/TextFieldFocusKeeper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <memory>

class MoxduovexAudioProcessor;

// Writes the editor's scale to the settings file once the window has been left alone for a second.
class SaveScaleTimer : public juce::Timer
{
public:
    explicit SaveScaleTimer (MoxduovexAudioProcessor& processorToUse) : processor (processorToUse) {}

    void timerCallback() override;

    MoxduovexAudioProcessor& processor;
    float scale = 1.0f;
};

// The plug-in's window. Everything is laid out once in a 987 x 526 design space that one transform
// scales to the window; the editor switches between the two EQ pages and the compressors, keeps the
// tab texts in step with the M-S / L-R mode and remembers the window's scale across sessions.
class MoxduovexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::Button::Listener,
                                      public juce::ActionListener,
                                      private juce::KeyListener
{
public:
    explicit MoxduovexAudioProcessorEditor (MoxduovexAudioProcessor&);
    ~MoxduovexAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void actionListenerCallback (const juce::String& message) override;
    void buttonClicked (juce::Button*) override;

    // Shows "midEQ", "sideEQ" or "compressors" and highlights its tab; any other name shows none.
    void setActivePanel (const juce::String& panelName);
    // Shows the panel the state names, and the link button as the state has it.
    void applyStateInformation();
    // Tab texts, mode labels and the panels' channel words for the current "paramMode".
    void applyMode();
    // The first size, from the stored scale.
    void applySettingsScale();
    // Resizable within 600 to 2400 pixels wide at the design's aspect ratio; a first size outside
    // the limits is pulled inside them without being saved.
    void enableResizing();

    // Whether the settings ask for OpenGL: a "useOpenGL" value that reads as the number 1.
    static bool settingsAskForOpenGL (const juce::ValueTree& settings);
    // Whether OpenGL was attached to this editor.
    bool isUsingOpenGL() const { return openGLRequested; }

    // Undo and redo keys (see Navbar::handleEditKey), handed up from a control that has the
    // keyboard focus. Only text fields take the focus, so most of the time nothing in the editor
    // has it and the window's own component gets the keys: the editor listens to that component too.
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    static constexpr int minimumWidth = 600;
    static constexpr int maximumWidth = 2400;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* originator) override;
    juce::Component::SafePointer<juce::Component> windowListenedTo;

    // Makes the shared look the default one while any editor exists; declared right after it so it
    // lives exactly as long as this editor's share.
    struct DefaultLookInstaller
    {
        explicit DefaultLookInstaller (juce::SharedResourcePointer<LookAndFeelCustom>& look);
        ~DefaultLookInstaller();

        juce::SharedResourcePointer<LookAndFeelCustom>& shared;
    };

    juce::SharedResourcePointer<LookAndFeelCustom> sharedLookAndFeel;
    DefaultLookInstaller defaultLookInstaller{ sharedLookAndFeel };

public:
    MoxduovexAudioProcessor& processor;
    const int designWidth = 987;
    const int designHeight = 526;
    bool resizeReady = false;

    // Before every control, so it hears their first gesture.
    GestureRecorder gestureRecorder{ processor };

    juce::Component scaledContent;
    juce::OpenGLContext openGLContext;

    Navbar navbar;
    PresetBrowser presetBrowser;
    PresetSaveDialog presetSaveDialog;
    SettingsDialog settingsDialog;
    EQPanel midEQPanel;
    EQPanel sideEQPanel;
    CompressorPanel compressorPanel;
    GlobalPanel globalPanel;
    MetersPanel metersPanel;

    LookAndFeelTabButton tabLookAndFeel;
    std::unique_ptr<juce::TextButton> midEQTab, sideEQTab, compressorsTab, metersGlobalTab;
    std::unique_ptr<juce::DrawableButton> bypassEQMidButton, bypassEQSideButton;
    std::unique_ptr<juce::Drawable> powerIconLight, powerIconGrey;
    std::unique_ptr<juce::DrawableButton> linkKnobsButton;
    std::unique_ptr<juce::Drawable> linkIconLight, linkIconGrey;
    std::unique_ptr<SwitchButton> modeSwitch;
    std::unique_ptr<juce::Label> modeLabelMS, modeLabelLR;
    // After the buttons they serve, so they are destroyed first.
    juce::OwnedArray<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachments;

    SaveScaleTimer saveScaleTimer;
    // In plug-in hosts, whose windows may not follow the editor by themselves.
    std::unique_ptr<HostWindowFollower> hostWindowFollower;
    // In hosts, whose windows may take the keyboard back from a text field just clicked into.
    std::unique_ptr<TextFieldFocusKeeper> textFieldFocusKeeper;
    float currentScale = 1.0f;

private:
    void createTabs();
    void createEQBypassButtons();
    void createLinkButton();
    void createModeControls();
    void setUpPanels();

    bool openGLRequested = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoxduovexAudioProcessorEditor)
};
