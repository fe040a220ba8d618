#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Opens a document or a web address with the user's default application through the desktop's
// opener ("xdg-open"), and says whether that worked, so that the editor can tell the user where
// to find it instead. The framework's own way on Linux runs the opener through a shell that is
// never waited for: each use left a defunct process in the host, a path was passed through the
// shell's parsing, and a missing or failing opener went unnoticed. Here the opener is started
// directly with the target as its one argument, and every process started is reaped, also after
// the editor that asked has closed. Message thread only. Elsewhere than Linux the framework's own
// ways are used.
namespace DesktopOpener
{
// How long an opener may run before it counts as having opened the target: some openers end at
// once, others stay until the user closes the application they started.
constexpr int defaultVerdictMs = 5000;

// The first executable file called name in the folders of searchPath (a PATH value, folders
// separated by ':'); a nonexistent file when there is none.
juce::File findProgram (const juce::String& name, const juce::String& searchPath);

// The desktop's opener along the process's PATH; a nonexistent file when there is none.
juce::File findOpener();

// Starts opener with target as its argument. whenDone is called on the message thread once: true
// when the opener ended successfully or is still running after verdictMs, false when it could not
// be started, ended with an error or was killed. Calls whenDone (false) at once for an opener that
// does not exist.
void open (const juce::File& opener, const juce::String& target, std::function<void (bool opened)> whenDone,
           int verdictMs = defaultVerdictMs);

// How many processes started here have not ended and been reaped yet.
int getNumberOfUnfinishedProcesses();

// A message with a location (a path, an address) below it, selected in a field the user can copy
// from, in a window over the component given, which it blocks until it is closed.
void showLocation (const juce::String& title, const juce::String& message, const juce::String& location,
                   juce::Component* over);

// Shows folder in the file manager; where none can be opened, where the folder is (over the
// component given).
void revealFolder (const juce::File& folder, juce::Component* over);
} // namespace DesktopOpener
