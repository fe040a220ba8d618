/*
 * Creates one icon per filter type in the band colour, each one hidden, and shows just the icon of
 * the chosen type.
 */
#include "editor/eq/FilterTypeButton.h"

#include "editor/look/Icons.h"

FilterTypeButton::FilterTypeButton (const juce::String& name, juce::Colour bandColour) :
    juce::Button (name), colour (bandColour)
{
    for (const auto type : EqBands::allTypes)
    {
        auto& icon = typeIcons[(size_t)EqBands::indexOf (type)];
        icon = Icons::create (Icons::forFilterType (type), colour);
        addChildComponent (*icon);
        Icons::placeByViewBox (*icon, { 0.0f, 0.0f, (float)iconWidth, (float)iconHeight });
    }
}

void FilterTypeButton::setFilterType (std::optional<EqBands::Type> type)
{
    // An empty optional compares unequal to every type, so it hides all the icons.
    for (const auto each : EqBands::allTypes)
        typeIcons[(size_t)EqBands::indexOf (each)]->setVisible (type == each);
}
