#pragma once

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// Loads a built plug-in as a host does: the format scans the file (or, for the LV2, the URI among
// the bundles it was pointed at), then instantiates the first description it found. Null when the
// format finds nothing; a failed instantiation also fails the test. The format must outlive the
// instance.
inline std::unique_ptr<juce::AudioPluginInstance> instantiateFromFile (juce::AudioPluginFormat& format,
                                                                       const juce::String& fileOrIdentifier,
                                                                       double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> descriptions;
    format.findAllTypesForFile (descriptions, fileOrIdentifier);
    if (descriptions.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions[0], sampleRate, blockSize, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}
