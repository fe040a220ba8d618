/*
 * Shows one filter-type icon at a time: the constructor builds one icon per type in the band's
 * colour and adds each as a child without making it visible, and setFilterType then shows the
 * matching icon.
 */
#include "editor/FilterTypeButton.h"

#include "look/Icons.h"

FilterTypeButton::FilterTypeButton (const juce::String& name, juce::Colour bandColour) :
    juce::Button (name), colour (bandColour)
{
    for (int type = 0; type < numTypes; ++type)
    {
        auto& icon = typeIcons[(size_t)type];
        icon = Icons::create (Icons::forFilterType (type), colour);
        addChildComponent (*icon);
        Icons::placeByViewBox (*icon, { 0.0f, 0.0f, (float)iconWidth, (float)iconHeight });
    }
}

void FilterTypeButton::setFilterType (int type)
{
    // Shows only the icon for this type and hides the rest, so a type outside 0 to numTypes - 1
    // leaves no icon visible.
    for (int i = 0; i < numTypes; ++i)
        typeIcons[(size_t)i]->setVisible (i == type);
}
