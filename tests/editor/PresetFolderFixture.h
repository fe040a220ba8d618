#pragma once

#include "plugin/MoxduovexAudioProcessor.h"
#include "support/FindChild.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

// A processor with an empty presets folder, and helpers to fill the folder with small preset files.
class PresetFolderFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Let pending broadcasts arrive while the listeners still exist.
        TestSupport::pumpMessages (20);
        presetsFolder().deleteRecursively();
        factoryFolder.deleteRecursively();
    }

    juce::File presetsFolder() const { return juce::File (processor.presetsFolder); }

    // Creates a file (and its folders) under the presets folder; ".moxp" files are valid presets.
    juce::File addFile (const juce::String& relativePath)
    {
        const auto file = presetsFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MoxDuovex presetName=\"" +
                              file.getFileNameWithoutExtension() + "\"/>\r\n");
        return file;
    }

    // A factory preset (fileName may name a folder by use too), as a package installs them outside
    // the user's folder; the processor is told where they are, so browsers made afterwards list them.
    juce::File addFactoryPreset (const juce::String& fileName, const juce::String& content = "<MoxDuovex/>")
    {
        if (factoryFolder == juce::File())
            factoryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getNonexistentChildFile ("factory-presets", {});
        factoryFolder.createDirectory();
        processor.factoryPresetsFolder = factoryFolder.getFullPathName();

        const auto file = factoryFolder.getChildFile (fileName);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return file;
    }

    juce::File addFolder (const juce::String& relativePath)
    {
        const auto folder = presetsFolder().getChildFile (relativePath);
        folder.createDirectory();
        return folder;
    }

    juce::String currentPresetPath() const { return processor.parameters.state.getProperty ("presetPath").toString(); }

    MoxduovexAudioProcessor processor;
    juce::File factoryFolder;
};
