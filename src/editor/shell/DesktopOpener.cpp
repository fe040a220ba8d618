#include "editor/shell/DesktopOpener.h"

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#include <vector>

namespace DesktopOpener
{
#if !JUCE_WINDOWS
namespace
{
    // Watches the processes started here until they end, and collects them then so that none is
    // left defunct in the host. It outlives the editors (a user may close the editor while reading
    // the guide) and goes when the framework shuts down with the last plug-in instance.
    class Reaper : private juce::Timer, public juce::DeletedAtShutdown
    {
    public:
        ~Reaper() override
        {
            // Whatever has ended by now is collected; a viewer still open outlives the plug-in.
            for (const auto& child : children)
                waitpid (child.pid, nullptr, WNOHANG);
            clearSingletonInstance();
        }

        void add (pid_t pid, std::function<void (bool)> whenDone, int verdictMs)
        {
            children.push_back (
                { pid, juce::Time::getMillisecondCounter() + (juce::uint32)verdictMs, std::move (whenDone) });
            startTimer (50);
        }

        int size() const { return (int)children.size(); }

        JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (Reaper)

    private:
        struct Child
        {
            pid_t pid;
            juce::uint32 verdictDue;
            std::function<void (bool)> whenDone;
        };

        void timerCallback() override
        {
            // Verdicts are given after the list is brought up to date: one may start another opener.
            std::vector<std::pair<std::function<void (bool)>, bool>> verdicts;
            const auto now = juce::Time::getMillisecondCounter();

            for (auto child = children.begin(); child != children.end();)
            {
                int status = 0;
                const auto result = waitpid (child->pid, &status, WNOHANG);

                // A host that has its children collected for it (SIGCHLD ignored) leaves nothing to
                // learn: that counts as success, as the opener was there and started.
                if (result == child->pid || (result < 0 && errno == ECHILD))
                {
                    const auto succeeded = result < 0 || (WIFEXITED (status) && WEXITSTATUS (status) == 0);
                    if (child->whenDone)
                        verdicts.emplace_back (std::move (child->whenDone), succeeded);
                    child = children.erase (child);
                    continue;
                }

                if (child->whenDone && (juce::int32) (now - child->verdictDue) >= 0)
                {
                    verdicts.emplace_back (std::move (child->whenDone), true);
                    child->whenDone = nullptr;
                }
                ++child;
            }

            if (children.empty())
                stopTimer();

            for (auto& [whenDone, succeeded] : verdicts)
                whenDone (succeeded);
        }

        std::vector<Child> children;
    };

    // Starts program with argument, its standard input and output on /dev/null, in a session of its
    // own (a viewer it starts should not end with the host's terminal), with only the standard
    // descriptors of the host's; -1 when it could not be started.
    pid_t spawn (const juce::File& program, const juce::String& argument)
    {
        const auto path = program.getFullPathName().toStdString();
        const auto text = argument.toStdString();
        char* const arguments[] = { const_cast<char*> (path.c_str()), const_cast<char*> (text.c_str()), nullptr };

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        posix_spawn_file_actions_init (&actions);
        posix_spawnattr_init (&attributes);

        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1);
#endif

        // Hosts block signals on their threads; the opener starts with none blocked.
        sigset_t none;
        sigemptyset (&none);
        posix_spawnattr_setsigmask (&attributes, &none);
        short flags = POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
        flags |= POSIX_SPAWN_SETSID;
#endif
        posix_spawnattr_setflags (&attributes, flags);

        pid_t pid = -1;
        const auto error = posix_spawn (&pid, path.c_str(), &actions, &attributes, arguments, environ);

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
        return error == 0 ? pid : -1;
    }
} // namespace

JUCE_IMPLEMENT_SINGLETON (Reaper)

void open (const juce::File& opener, const juce::String& target, std::function<void (bool opened)> whenDone,
           int verdictMs)
{
    const auto pid = opener.existsAsFile() ? spawn (opener, target) : -1;
    if (pid < 0)
    {
        if (whenDone)
            whenDone (false);
        return;
    }

    Reaper::getInstance()->add (pid, std::move (whenDone), verdictMs);
}

int getNumberOfUnfinishedProcesses()
{
    auto* reaper = Reaper::getInstanceWithoutCreating();
    return reaper != nullptr ? reaper->size() : 0;
}
#else
void open (const juce::File&, const juce::String&, std::function<void (bool opened)> whenDone, int)
{
    if (whenDone)
        whenDone (false);
}

int getNumberOfUnfinishedProcesses() { return 0; }
#endif

namespace
{
    bool isExecutable (const juce::File& file)
    {
#if JUCE_WINDOWS
        return file.existsAsFile();
#else
        return access (file.getFullPathName().toRawUTF8(), X_OK) == 0;
#endif
    }

    // A message with a location below it in a field as wide as the location, selected, ready to copy.
    class LocationWindow : public juce::AlertWindow
    {
    public:
        LocationWindow (const juce::String& title, const juce::String& message, const juce::String& location,
                        juce::Component* over) :
            juce::AlertWindow (title, message, juce::MessageBoxIconType::NoIcon, over)
        {
            field.setFont (getLookAndFeel().getAlertWindowMessageFont());
            field.setText (location, false);
            field.setReadOnly (true);
            field.setCaretVisible (true);
            field.setSize (juce::jlimit (300, 900, field.getFont().getStringWidth (location) + 30),
                           (int)field.getFont().getHeight() + 12);
            addCustomComponent (&field);
            addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
            field.selectAll();
        }

        ~LocationWindow() override { removeCustomComponent (0); }

    private:
        juce::TextEditor field{ "location" };
    };
} // namespace

juce::File findProgram (const juce::String& name, const juce::String& searchPath)
{
    for (const auto& folder : juce::StringArray::fromTokens (searchPath, ":", {}))
    {
        // An empty entry or a relative one would depend on the host's working folder.
        if (!juce::File::isAbsolutePath (folder))
            continue;

        const auto candidate = juce::File (folder).getChildFile (name);
        if (candidate.existsAsFile() && isExecutable (candidate))
            return candidate;
    }
    return {};
}

void showLocation (const juce::String& title, const juce::String& message, const juce::String& location,
                   juce::Component* over)
{
    auto* window = new LocationWindow (title, message, location, over);
    window->enterModalState (true, nullptr, true);
}

void revealFolder (const juce::File& folder, juce::Component* over)
{
#if JUCE_LINUX || JUCE_BSD
    open (findOpener(), folder.getFullPathName(),
          [folder, safeOver = juce::Component::SafePointer<juce::Component> (over)] (bool opened)
          {
              if (!opened)
                  showLocation ("Presets", "No file manager could be opened. The folder is:", folder.getFullPathName(),
                                safeOver.getComponent());
          });
#else
    juce::ignoreUnused (over);
    folder.revealToUser();
#endif
}

juce::File findOpener()
{
    return findProgram ("xdg-open", juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin"));
}
} // namespace DesktopOpener
