#include "editor/shell/DesktopOpener.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <optional>
#include <unistd.h>

namespace
{
// This process's children that have ended and were never collected.
juce::StringArray defunctChildren()
{
    juce::StringArray found;
    const auto self = juce::String (getpid());
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        // "pid (name) state ppid ...": the name may hold spaces, so read from its closing bracket.
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        if (fields.size() > 2 && fields[0] == "Z" && fields[1] == self)
            found.add (stat.upToFirstOccurrenceOf (")", true, false));
    }
    return found;
}

class DesktopOpenerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_TRUE (
            TestSupport::pumpMessagesUntil ([] { return DesktopOpener::getNumberOfUnfinishedProcesses() == 0; }, 5000));
        EXPECT_TRUE (defunctChildren().isEmpty()) << defunctChildren().joinIntoString (", ");
        folder.deleteRecursively();
    }

    // An opener that runs script (sh) with the target as $1.
    juce::File makeOpener (const juce::String& script, const juce::String& name = "xdg-open")
    {
        const auto opener = folder.getChildFile (name);
        folder.createDirectory();
        // The framework writes \r\n line ends unless told, which no shell reads as an interpreter line.
        opener.replaceWithText ("#!/bin/sh\n" + script + "\n", false, false, "\n");
        opener.setExecutePermission (true);
        return opener;
    }

    // Opens target with opener and waits for the verdict.
    std::optional<bool> open (const juce::File& opener, const juce::String& target, int verdictMs = 3000)
    {
        std::optional<bool> verdict;
        int calls = 0;
        DesktopOpener::open (
            opener, target,
            [&] (bool opened)
            {
                verdict = opened;
                ++calls;
            },
            verdictMs);
        TestSupport::pumpMessagesUntil ([&] { return verdict.has_value(); }, 10000);
        EXPECT_LE (calls, 1);
        return verdict;
    }

    juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("desktop-opener", {});
};
} // namespace

TEST_F (DesktopOpenerTest, TheOpenerIsTheFirstExecutableOneAlongThePath)
{
    const auto elsewhere = folder.getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    const auto notExecutable = elsewhere.getChildFile ("xdg-open");
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\n"));
    const auto opener = makeOpener ("exit 0");

    const auto path = [&] (const juce::String& first) { return first + ":" + folder.getFullPathName(); };
    EXPECT_EQ (DesktopOpener::findProgram ("xdg-open", path (elsewhere.getFullPathName())), opener)
        << "a file that cannot be run is skipped";
    EXPECT_EQ (DesktopOpener::findProgram ("xdg-open", "::relative:" + folder.getFullPathName()), opener)
        << "empty and relative folders are skipped";
    EXPECT_FALSE (DesktopOpener::findProgram ("xdg-open", elsewhere.getFullPathName()).exists());
    EXPECT_FALSE (DesktopOpener::findProgram ("xdg-open", {}).exists());
}

TEST_F (DesktopOpenerTest, TellsWhetherTheOpenerOpenedWhatItWasGiven)
{
    struct Case
    {
        const char* what;
        const char* script;
        bool opened;
    };
    const Case cases[] = {
        { "it ends successfully", "exit 0", true },
        { "it finds no application for the file", "echo 'no method available' >&2; exit 3", false },
        { "it is killed", "kill -9 $$", false },
        { "it stays until the application it started is closed", "sleep 1", true },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        // A verdict after 300 ms: the one that stays is still running then.
        EXPECT_EQ (open (makeOpener (test.script), "/tmp/guide.pdf", 300), std::optional<bool> (test.opened));
    }

    EXPECT_EQ (open (folder.getChildFile ("nothing-here"), "/tmp/guide.pdf"), std::optional<bool> (false))
        << "no opener";
}

TEST_F (DesktopOpenerTest, ThePathReachesTheOpenerWholeAndUnread)
{
    // What a shell would read as several words, a variable, a command or a second command.
    const auto written = folder.getChildFile ("argument");
    const auto opener = makeOpener ("printf '%s' \"$1\" > '" + written.getFullPathName() + "'; [ $# -eq 1 ]");
    const juce::String target = "/home/a b/it's \"$HOME\" $(touch pwned); `id` & ;|.pdf";

    EXPECT_EQ (open (opener, target), std::optional<bool> (true));
    EXPECT_EQ (written.loadFileAsString(), target);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
}
