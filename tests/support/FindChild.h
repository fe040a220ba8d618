#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The first child of parent of type T with the given component name (any name when empty).
template <typename T>
T* findChild (juce::Component& parent, const juce::String& name = {})
{
    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<T*> (child))
            if (name.isEmpty() || child->getName() == name)
                return typed;

    return nullptr;
}
