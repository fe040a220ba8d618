#include "support/TemporaryHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The plug-ins create their preset folder when they load, so the host tests, like the unit tests,
// run with HOME and XDG_DATA_HOME in a temporary folder.
int main (int argc, char** argv)
{
    const TemporaryHome home ("host-tests");

    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
