#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// Every test runs with HOME and XDG_DATA_HOME pointing into a fresh temporary folder, so nothing
// here ever reads or writes the user's own presets and settings.
int main (int argc, char** argv)
{
    const TemporaryHome home ("tests");
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
