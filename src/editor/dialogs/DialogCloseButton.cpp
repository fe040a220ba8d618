/*
 * Builds the dialogs' close button from two stroked crosses of different colours. A DrawableButton
 * gets them as its normal and down images.
 */
#include "editor/dialogs/DialogCloseButton.h"

#include "editor/look/Palette.h"

namespace
{
std::unique_ptr<juce::DrawablePath> makeCross (juce::Colour colour)
{
    juce::Path cross;
    cross.startNewSubPath (0.0f, 0.0f);
    cross.lineTo (15.0f, 15.0f);
    cross.startNewSubPath (15.0f, 0.0f);
    cross.lineTo (0.0f, 15.0f);

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (cross);
    drawable->setFill (juce::Colours::transparentBlack);
    drawable->setStrokeFill (colour);
    drawable->setStrokeThickness (2.0f);
    return drawable;
}
} // namespace

namespace DialogCloseButton
{
std::unique_ptr<juce::DrawableButton> create()
{
    auto button = std::make_unique<juce::DrawableButton> ("closeButton", juce::DrawableButton::ImageFitted);
    const auto normal = makeCross (colourTextLight);
    const auto pressed = makeCross (colourOutline);

    // The button keeps its own copies of the images.
    button->setImages (normal.get(), nullptr, pressed.get());
    // With no edge indent, the cross fills the whole 15 x 15 bounds the dialogs give the button.
    button->setEdgeIndent (0);
    // Transparent in the toggled-on state as well, so only the cross ever shows.
    button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    return button;
}
} // namespace DialogCloseButton
