#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The close cross of the overlay dialogs: a 15 x 15 cross, light when idle and dimmed while
// pressed, on a transparent background.
namespace DialogCloseButton
{
std::unique_ptr<juce::DrawableButton> create();
} // namespace DialogCloseButton
