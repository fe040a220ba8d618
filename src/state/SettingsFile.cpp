/*
 * Keeps editor settings as a ValueTree: makeDefaults builds the known children, mergeFromFile
 * overwrites their values from a file read through SafeXml, and writeToFile saves the tree back.
 */
#include "state/SettingsFile.h"

#include "state/SafeXml.h"

namespace SettingsFile
{
juce::ValueTree makeDefaults()
{
    juce::ValueTree settings (treeType);

    for (auto type : { scale, useOpenGL })
    {
        juce::ValueTree child (type);
        child.setProperty (value, "1.0", nullptr);
        settings.appendChild (child, nullptr);
    }

    return settings;
}

void mergeFromFile (juce::ValueTree& settings, const juce::File& file)
{
    const auto xml = SafeXml::parseFile (file);
    if (xml == nullptr)
        return;

    // The stored root's own type is not compared with treeType; each stored child is matched by
    // type against the first setting of that type.
    for (const auto& stored : juce::ValueTree::fromXml (*xml))
    {
        auto setting = settings.getChildWithName (stored.getType());
        if (setting.isValid())
            setting.setProperty (value, stored.getProperty (value), nullptr);
    }
}

bool writeToFile (const juce::ValueTree& settings, const juce::File& file)
{
    const auto xml = settings.createXml();
    return xml != nullptr && xml->writeTo (file);
}
} // namespace SettingsFile
