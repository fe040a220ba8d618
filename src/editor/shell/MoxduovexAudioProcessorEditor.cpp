#include "editor/shell/MoxduovexAudioProcessorEditor.h"

#include "editor/controls/PanelKnobs.h"
#include "editor/look/Fonts.h"
#include "editor/look/Icons.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterIds.h"
#include "plugin/BroadcastMessages.h"
#include "plugin/MoxduovexAudioProcessor.h"
#include "plugin/windows/OpenGLProbe.h"
#include "state/SettingsFile.h"
#include "state/StateProperties.h"

#include <cmath>

namespace
{
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

// Drawable buttons that show only their icon: no fill behind the "on" state.
void makeIconButton (juce::DrawableButton& button)
{
    button.setEdgeIndent (3);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

// Inside a host the window manager gives the keyboard focus to the host's window at every click in
// ours, and the click takes it back. The focus-in comes after the click has focused what was
// clicked, and the framework then hands the focus to whatever held it before the window lost it
// (ComponentPeer::handleFocusGain), over a text field clicked meanwhile. So only text fields hold
// the focus: whatever held it last is the field being typed in, or nothing.
void letOnlyTextFieldsTakeKeyboardFocus (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        child->setWantsKeyboardFocus (dynamic_cast<juce::TextEditor*> (child) != nullptr);
        letOnlyTextFieldsTakeKeyboardFocus (*child);
    }
}
} // namespace

//==============================================================================
void SaveScaleTimer::timerCallback()
{
    stopTimer();
    processor.settingsTree.getOrCreateChildWithName (SettingsFile::scale, nullptr)
        .setProperty (SettingsFile::value, (double)scale, nullptr);
    (void)processor.saveSettings();
}

//==============================================================================
MoxduovexAudioProcessorEditor::DefaultLookInstaller::DefaultLookInstaller (
    juce::SharedResourcePointer<LookAndFeelCustom>& look) :
    shared (look)
{
    if (shared.getReferenceCount() == 1)
        LookAndFeelCustom::installAsDefault (&*shared);
}

MoxduovexAudioProcessorEditor::DefaultLookInstaller::~DefaultLookInstaller()
{
    // The last editor is going: its share, the only one left, deletes the look right after this.
    if (shared.getReferenceCount() == 1)
        LookAndFeelCustom::installAsDefault (nullptr);
}

//==============================================================================
MoxduovexAudioProcessorEditor::MoxduovexAudioProcessorEditor (MoxduovexAudioProcessor& processorToUse) :
    juce::AudioProcessorEditor (processorToUse), processor (processorToUse), navbar (processorToUse),
    presetBrowser (processorToUse), presetSaveDialog (processorToUse), settingsDialog (processorToUse),
    midEQPanel (processorToUse, *this), sideEQPanel (processorToUse, *this), compressorPanel (processorToUse),
    globalPanel (processorToUse), metersPanel (processorToUse), saveScaleTimer (processorToUse)
{
    // Read only here. Without a usable OpenGL the editor simply stays on software rendering.
    if (settingsAskForOpenGL (processor.settingsTree) && OpenGLProbe::canCreateContext (juce::OpenGLPixelFormat()))
    {
        openGLContext.attachTo (*this);
        openGLRequested = true;
    }

    processor.addActionListener (this);

    scaledContent.setBounds (0, 0, designWidth, designHeight);
    addAndMakeVisible (scaledContent);

    scaledContent.addAndMakeVisible (navbar);
    scaledContent.addAndMakeVisible (presetBrowser);
    presetBrowser.setComponentID ("presetBrowser");

    createTabs();
    createEQBypassButtons();
    createLinkButton();
    createModeControls();
    setUpPanels();

    applyMode();
    applyStateInformation();

    // Last, so that when shown they lie over everything.
    scaledContent.addChildComponent (presetSaveDialog);
    scaledContent.addChildComponent (settingsDialog);

    applySettingsScale();
    enableResizing();

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_LV2)
        hostWindowFollower = std::make_unique<HostWindowFollower> (*this);
    else if (processor.wrapperType == juce::AudioProcessor::wrapperType_VST3)
        hostWindowFollower =
            std::make_unique<HostWindowFollower> (*this, [this] (bool asking) { setResizable (!asking, true); });

    letOnlyTextFieldsTakeKeyboardFocus (*this);
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        textFieldFocusKeeper = std::make_unique<TextFieldFocusKeeper> (*this);
}

MoxduovexAudioProcessorEditor::~MoxduovexAudioProcessorEditor()
{
    processor.removeActionListener (this);
    if (auto* window = windowListenedTo.getComponent())
        window->removeKeyListener (this);

    for (auto* tab : { midEQTab.get(), sideEQTab.get(), compressorsTab.get(), metersGlobalTab.get() })
        tab->setLookAndFeel (nullptr);

    openGLContext.detach();
}

void MoxduovexAudioProcessorEditor::createTabs()
{
    const auto makeTab = [this] (const juce::String& text)
    {
        auto tab = std::make_unique<juce::TextButton> (text);
        tab->setLookAndFeel (&tabLookAndFeel);
        scaledContent.addAndMakeVisible (*tab);
        return tab;
    };

    midEQTab = makeTab ({});
    midEQTab->addListener (this);
    sideEQTab = makeTab ({});
    sideEQTab->addListener (this);
    compressorsTab = makeTab ("COMPRESSORS");
    compressorsTab->addListener (this);

    // A permanently lit header over the right-hand column, not a switch.
    metersGlobalTab = makeTab ("METERS + GLOBAL");
    metersGlobalTab->setEnabled (false);
    metersGlobalTab->setToggleState (true, juce::dontSendNotification);
}

void MoxduovexAudioProcessorEditor::createEQBypassButtons()
{
    powerIconLight = Icons::create (Icons::power, colourTextBright);
    powerIconGrey = Icons::create (Icons::power, colourTextDim);

    const auto makeBypass = [this] (const char* name, const char* parameterID)
    {
        auto button = std::make_unique<juce::DrawableButton> (name, juce::DrawableButton::ImageFitted);
        // Bypassed shows the grey icon.
        button->setImages (powerIconLight.get(), nullptr, nullptr, nullptr, powerIconGrey.get());
        makeIconButton (*button);
        button->setClickingTogglesState (true);
        buttonAttachments.add (new ButtonAttachment (processor.parameters, parameterID, *button));
        scaledContent.addAndMakeVisible (*button);
        return button;
    };

    bypassEQMidButton = makeBypass ("BypassButtonEQMid", ParameterIds::bypassMidEQ);
    bypassEQSideButton = makeBypass ("BypassButtonEQSide", ParameterIds::bypassSideEQ);
}

void MoxduovexAudioProcessorEditor::createLinkButton()
{
    linkIconLight = Icons::create (Icons::link, colourTextBright);
    linkIconGrey = Icons::create (Icons::link, colourTextDim);

    linkKnobsButton = std::make_unique<juce::DrawableButton> ("linkKnobsButton", juce::DrawableButton::ImageFitted);
    linkKnobsButton->setImages (linkIconGrey.get(), nullptr, nullptr, nullptr, linkIconLight.get());
    makeIconButton (*linkKnobsButton);
    linkKnobsButton->addListener (this);
    scaledContent.addAndMakeVisible (*linkKnobsButton);
    // Its look is set from the state by applyStateInformation, with every restore.
}

void MoxduovexAudioProcessorEditor::createModeControls()
{
    modeSwitch = std::make_unique<SwitchButton>();
    modeSwitch->setClickingTogglesState (true);
    buttonAttachments.add (new ButtonAttachment (processor.parameters, ParameterIds::mode, *modeSwitch));
    scaledContent.addAndMakeVisible (*modeSwitch);

    const auto font = getCondensedFont().withHeight (12.0f);

    const auto makeLabel = [this, &font] (const char* name, const char* text, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setColour (juce::Label::textColourId, colourTextLight);
        label->setFont (font);
        label->setJustificationType (justification);
        scaledContent.addAndMakeVisible (*label);
        return label;
    };

    // The two texts hug the switch between them.
    modeLabelMS = makeLabel ("modeLabelMS", "M-S", juce::Justification::centredRight);
    modeLabelLR = makeLabel ("modeLabelLR", "L-R", juce::Justification::centredLeft);
}

void MoxduovexAudioProcessorEditor::setUpPanels()
{
    midEQPanel.setChannel (ParameterIds::channelWords[0]);
    midEQPanel.buildControls();
    midEQPanel.setOtherPanel (sideEQPanel);
    scaledContent.addChildComponent (midEQPanel);

    sideEQPanel.setChannel (ParameterIds::channelWords[1]);
    sideEQPanel.buildControls();
    sideEQPanel.setOtherPanel (midEQPanel);
    scaledContent.addChildComponent (sideEQPanel);

    // The compressor and global panels build their own controls.
    scaledContent.addChildComponent (compressorPanel);
    scaledContent.addAndMakeVisible (globalPanel);
    scaledContent.addAndMakeVisible (metersPanel);
}

//==============================================================================
void MoxduovexAudioProcessorEditor::paint (juce::Graphics& g) { g.fillAll (colourBackground); }

void MoxduovexAudioProcessorEditor::resized()
{
    const auto w = designWidth;
    const auto h = designHeight;

    navbar.setBounds (0, 0, w, 47);
    presetBrowser.setBounds (382, 10, 295, 27);
    presetSaveDialog.setBounds (0, 0, w, h);
    settingsDialog.setBounds (0, 0, w, h);

    // The header tab runs past the right edge and is clipped there.
    midEQTab->setBounds (0, 47, 141, 38);
    sideEQTab->setBounds (141, 47, 142, 38);
    compressorsTab->setBounds (283, 47, 283, 38);
    metersGlobalTab->setBounds (566, 47, 437, 38);
    bypassEQMidButton->setBounds (109, 57, 19, 19);
    bypassEQSideButton->setBounds (251, 57, 19, 19);

    for (auto* panel : std::initializer_list<juce::Component*>{ &midEQPanel, &sideEQPanel, &compressorPanel })
        panel->setBounds (0, 85, 566, h - 85);

    metersPanel.setBounds (565, 85, 422, 254);
    globalPanel.setBounds (566, 339, 421, h - 339);

    linkKnobsButton->setBounds (w - 34, 57, 20, 20);
    modeSwitch->setBounds (w - 97, 60, 30, 14);
    modeLabelMS->setBounds (w - 128, 55, 30, 24);
    modeLabelLR->setBounds (w - 66, 55, 30, 24);

    // Only the width counts; the constrainer holds the aspect ratio. A window squeezed to nothing
    // keeps the last usable scale rather than a transform that cannot be inverted.
    const auto scale = (float)getWidth() / (float)designWidth;
    if (scale > 0.0f)
        currentScale = scale;

    scaledContent.setTransform (juce::AffineTransform::scale (currentScale));

    if (hostWindowFollower != nullptr)
        hostWindowFollower->editorResized();

    if (resizeReady)
    {
        // Each resize restarts the countdown, so a drag is written once, after it has settled.
        saveScaleTimer.scale = currentScale;
        saveScaleTimer.stopTimer();
        saveScaleTimer.startTimer (1000);
    }
}

// Hosts ask once, right after creating the editor, whether it can be resized, and size their
// window by the answer; so the limits are in place before the constructor returns.
void MoxduovexAudioProcessorEditor::enableResizing()
{
    const auto ratio = (double)designWidth / designHeight;
    setResizable (true, true);
    // Also pulls a stored size from outside the limits back inside them; not saved, since
    // resizeReady is still false.
    setResizeLimits (minimumWidth, (int)(minimumWidth / ratio), maximumWidth, (int)(maximumWidth / ratio));
    getConstrainer()->setFixedAspectRatio (ratio);

    resizeReady = true;
}

//==============================================================================
void MoxduovexAudioProcessorEditor::setActivePanel (const juce::String& panelName)
{
    const std::pair<juce::TextButton*, juce::Component*> tabsAndPanels[] = {
        { midEQTab.get(), &midEQPanel }, { sideEQTab.get(), &sideEQPanel }, { compressorsTab.get(), &compressorPanel }
    };
    const char* const names[] = { StateProperties::panelMidEQ, StateProperties::panelSideEQ,
                                  StateProperties::panelCompressors };

    for (size_t i = 0; i < std::size (names); ++i)
    {
        const auto active = panelName == names[i];
        tabsAndPanels[i].first->setToggleState (active, juce::dontSendNotification);
        tabsAndPanels[i].second->setVisible (active);
    }
}

void MoxduovexAudioProcessorEditor::applyStateInformation()
{
    juce::String name = StateProperties::panelMidEQ;

    const auto& state = processor.parameters.state;
    if (state.hasProperty (StateProperties::activePanel))
        name = state.getProperty (StateProperties::activePanel).toString();

    setActivePanel (name);

    // A restored state (a project load, a host's undo) may link or unlink the knobs while the
    // editor is open; the panels read the state at each gesture, and the button must show the
    // same, or its next click would write the value already in effect. Without a notification,
    // so that showing the state does not write it back.
    linkKnobsButton->setToggleState (PanelKnobs::areLinked (processor), juce::dontSendNotification);
}

void MoxduovexAudioProcessorEditor::applyMode()
{
    const auto msMode = processor.parameters.getRawParameterValue (ParameterIds::mode)->load() < 0.5f;

    midEQTab->setButtonText (msMode ? "MID EQ" : "LEFT EQ");
    sideEQTab->setButtonText (msMode ? "SIDE EQ" : "RIGHT EQ");
    modeLabelMS->setColour (juce::Label::textColourId, msMode ? colourTextBright : colourTextDim);
    modeLabelLR->setColour (juce::Label::textColourId, msMode ? colourTextDim : colourTextBright);

    compressorPanel.updateModeTexts (msMode);

    globalPanel.midWord = msMode ? "Mid" : "Left";
    globalPanel.sideWord = msMode ? "Side" : "Right";
    globalPanel.updateModeTexts();
    globalPanel.showPanKnobsFor (msMode);
}

bool MoxduovexAudioProcessorEditor::settingsAskForOpenGL (const juce::ValueTree& settings)
{
    const auto child = settings.getChildWithName (SettingsFile::useOpenGL);
    if (!child.isValid() || !child.hasProperty (SettingsFile::value))
        return false;

    return (float)(double)child.getProperty (SettingsFile::value) == 1.0f;
}

void MoxduovexAudioProcessorEditor::applySettingsScale()
{
    const auto child = processor.settingsTree.getChildWithName (SettingsFile::scale);

    if (child.hasProperty (SettingsFile::value))
    {
        const auto stored = (float)(double)child.getProperty (SettingsFile::value);

        // A damaged value (empty, zero, negative, not a number) would give an empty window and a
        // transform that cannot be inverted; it opens at the design size instead. Values beyond
        // the largest window are brought down to it rather than overflowing the sizes.
        if (std::isfinite (stored) && stored > 0.0f)
            currentScale = juce::jmin (stored, (float)maximumWidth / (float)designWidth);
    }

    setBounds (getX(), getY(), (int)((float)designWidth * currentScale), (int)((float)designHeight * currentScale));
}

//==============================================================================
void MoxduovexAudioProcessorEditor::actionListenerCallback (const juce::String& message)
{
    if (message == BroadcastMessages::stateInformationSet)
        applyStateInformation();
    else if (message == BroadcastMessages::modeChanged)
        applyMode();
}

bool MoxduovexAudioProcessorEditor::keyPressed (const juce::KeyPress& key) { return navbar.handleEditKey (key); }

bool MoxduovexAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return navbar.handleEditKey (key);
}

void MoxduovexAudioProcessorEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();
    if (window == windowListenedTo.getComponent())
        return;

    if (auto* previous = windowListenedTo.getComponent())
        previous->removeKeyListener (this);

    windowListenedTo = window != this ? window : nullptr;
    if (auto* current = windowListenedTo.getComponent())
        current->addKeyListener (this);
}

void MoxduovexAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& state = processor.parameters.state;

    const std::pair<juce::Button*, const char*> tabs[] = { { midEQTab.get(), StateProperties::panelMidEQ },
                                                           { sideEQTab.get(), StateProperties::panelSideEQ },
                                                           { compressorsTab.get(),
                                                             StateProperties::panelCompressors } };

    for (const auto& [tab, panelName] : tabs)
    {
        if (button == tab)
        {
            setActivePanel (panelName);
            state.setProperty (StateProperties::activePanel, panelName, nullptr);
            return;
        }
    }

    if (button == linkKnobsButton.get())
    {
        const auto link = !linkKnobsButton->getToggleState();
        linkKnobsButton->setToggleState (link, juce::dontSendNotification);
        state.setProperty (StateProperties::knobsLinked, link ? StateProperties::linked : StateProperties::unlinked,
                           nullptr);
    }
}
