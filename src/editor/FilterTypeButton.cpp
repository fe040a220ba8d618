#include "editor/FilterTypeButton.h"

#include "look/Icons.h"

FilterTypeButton::FilterTypeButton (const juce::String& name, juce::Colour bandColour) :
    juce::Button (name), colour (bandColour)
{
    for (int type = 0; type < numTypes; ++type)
    {
        auto& icon = typeIcons[(size_t)type];
        icon = Icons::create (Icons::forFilterType (type), colour);
        icon->setBounds (0, 0, iconWidth, iconHeight);
        addChildComponent (*icon);
    }
}

void FilterTypeButton::setFilterType (int type)
{
    for (int i = 0; i < numTypes; ++i)
        typeIcons[(size_t)i]->setVisible (i == type);
}
