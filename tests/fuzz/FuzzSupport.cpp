#include "FuzzTarget.h"
#include "support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <vector>

namespace FuzzSupport
{
namespace
{
    std::vector<std::function<void()>>& cleanups()
    {
        static std::vector<std::function<void()>> list;
        return list;
    }

    juce::ScopedJuceInitialiser_GUI*& juceInitialiser()
    {
        static juce::ScopedJuceInitialiser_GUI* initialiser = nullptr;
        return initialiser;
    }

    void cleanUp()
    {
        for (auto& cleanup : cleanups())
            cleanup();
        cleanups().clear();

        delete juceInitialiser();
        juceInitialiser() = nullptr;
    }
} // namespace

void deleteAtExit (std::function<void()> cleanup) { cleanups().push_back (std::move (cleanup)); }

void armCleanupAtExit()
{
    static const bool armed = (std::atexit (cleanUp) == 0);
    (void)armed;
}

void initialiseOnce()
{
    static const bool initialised = []
    {
        static const TemporaryHome home ("fuzz");
        // Shut down at exit by cleanUp, after the targets' objects and before the framework's
        // static singleton holders go: a holder that still holds its object when it is destroyed
        // is an assertion in every run.
        juceInitialiser() = new juce::ScopedJuceInitialiser_GUI();
        return true;
    }();
    (void)initialised;
}
} // namespace FuzzSupport

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    FuzzSupport::initialiseOnce();
    return 0;
}
