// The built VST3 and LV2 editors opened the way Linux DAWs open them (tools/editor-host: the VST3's
// view in a GTK socket, the LV2's X11 UI through suil, both in a GTK 2 window under a window
// manager on a virtual X display), driven with real X input and checked through the parameters the
// host is told of and the pixels on the screen. Each case starts its own host, with HOME in a
// fresh temporary folder. HostedEditorHarness.h says how to drive an editor for other checks.
// What the host learns of parameters is what a DAW learns: the VST3's edits through its component
// handler, the LV2's through the UI's writes to its control ports; what the plug-in itself holds
// is read from the state it saves.
//
// Editor pixels at the design size (987 x 526, what a fresh HOME opens at):
//   EQ display (Mid EQ page)   x 16..547, y 100..323, the 0 dB line at y 212
//   band 2's dot (500 Hz)      248 px into the display, on the 0 dB line
//   header save button         696, 24      name field of the save dialog   514, 96
//   dialog's SAVE button       near 680, 470
//   M-S / L-R switch           905, 67      logo (its menu)                 103, 24
//   Mid In knob                618, 405     the logo menu's items           103, 50 + 27 per item
#include "HostedEditorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

using namespace HostedEditorHarness;
using Format = HostedEditor::Format;

namespace HostedEditorHarness
{
// Names the format in test names and messages.
void PrintTo (Format format, std::ostream* out) { *out << (format == Format::vst3 ? "VST3" : "LV2"); }
} // namespace HostedEditorHarness

namespace
{
VirtualDisplay* virtualDisplay = nullptr;

class DisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { virtualDisplay = new VirtualDisplay(); }
    void TearDown() override
    {
        delete virtualDisplay;
        virtualDisplay = nullptr;
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment (new DisplayEnvironment());

constexpr Point displayTopLeft{ 16, 100 };
constexpr Size displaySize{ 532, 224 };
constexpr int zeroDecibelY = 212;

bool isTeal (unsigned colour)
{
    const int r = (int)(colour >> 16) & 0xff, g = (int)(colour >> 8) & 0xff, b = (int)colour & 0xff;
    return g - r > 40 && b - r > 40;
}

bool isBright (unsigned colour)
{
    return ((colour >> 16) & 0xff) > 0xb0 && ((colour >> 8) & 0xff) > 0xb0 && (colour & 0xff) > 0xb0;
}

// What the EQ display shows with every band flat: nothing filled below the 0 dB line, and the
// total response drawn along it.
bool displayIsFlatAndDrawn (const HostedEditor& editor)
{
    const auto lower = editor.grab ({ displayTopLeft.x + 10, zeroDecibelY + 10 }, { displaySize.width - 20, 100 });
    size_t teal = 0;
    for (auto colour : lower)
        if (isTeal (colour))
            ++teal;

    const auto line = editor.grab ({ displayTopLeft.x + 10, zeroDecibelY - 2 }, { displaySize.width - 20, 5 });
    size_t bright = 0;
    for (auto colour : line)
        if (isBright (colour))
            ++bright;

    return !lower.empty() && teal < lower.size() / 100 && bright > (size_t)(displaySize.width / 2);
}

// Whether the condition came to hold and then held for steadyMs without a break, within timeoutMs.
bool waitUntilSteady (const std::function<bool()>& condition, int steadyMs, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds (timeoutMs);
    std::optional<Clock::time_point> heldSince;
    for (;;)
    {
        const auto now = Clock::now();
        if (!condition())
            heldSince.reset();
        else if (!heldSince)
            heldSince = now;
        else if (now - *heldSince >= std::chrono::milliseconds (steadyMs))
            return true;

        if (now > deadline)
            return false;
        pause (20);
    }
}

// Opens the logo's menu and clicks its item (0 the first), with the editor at the given scale.
void chooseFromLogoMenu (HostedEditor& editor, int item, float scale)
{
    const auto at = [scale] (int x, int y) { return Point{ (int)((float)x * scale), (int)((float)y * scale) }; };
    const auto itemAt = at (103, 50 + 27 * item);
    const auto underTheMenu = editor.pixel (itemAt);
    const auto menuIsOpen = [&] { return editor.pixel (itemAt) != underTheMenu; };
    // On a loaded machine the menu may take seconds to show (it waits for the host to answer the
    // click), or the window manager or the host may swallow the click: the logo is clicked once
    // more only when nothing has opened after long enough for a slow menu, which a second click
    // would close again.
    editor.click (at (103, 24));
    if (!waitUntil (menuIsOpen, 10000))
        editor.click (at (103, 24));
    ASSERT_TRUE (waitUntil (menuIsOpen, 10000)) << "the menu did not open";
    // The framework's menus take no click in their first 250 ms (the release of the press that
    // opened them would otherwise choose an item).
    const auto shown = std::chrono::steady_clock::now();

    // A click chooses the item the menu has highlighted; on a loaded machine the menu may not yet
    // have taken the first move over it, so the mouse moves until the item shows it is highlighted
    // (in neither the menu's plain colour nor the editor's, which a menu that closed would show).
    const auto unhighlighted = editor.pixel (itemAt);
    const auto isHighlighted = [&]
    {
        const auto colour = editor.pixel (itemAt);
        return colour != unhighlighted && colour != underTheMenu;
    };
    bool highlighted = false;
    for (int attempt = 0; attempt < 4 && !highlighted && menuIsOpen(); ++attempt)
    {
        editor.moveOver ({ itemAt.x + attempt, itemAt.y });
        highlighted = waitUntil (isHighlighted, 1000);
    }
    std::this_thread::sleep_until (shown + std::chrono::milliseconds (300));
    // A menu that closes by itself loses the user's choice: a fault of the editor's, not a slow
    // machine's.
    ASSERT_TRUE (menuIsOpen()) << "the menu closed by itself before its item could be clicked";
    EXPECT_TRUE (highlighted) << "the menu item was never highlighted";
    editor.click (itemAt);
}

class HostedEditorTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (virtualDisplay, nullptr);
        ASSERT_FALSE (virtualDisplay->getName().empty()) << virtualDisplay->getError();
    }

    std::unique_ptr<HostedEditor> open (bool editorBeforePrepare = false)
    {
        auto editor = std::make_unique<HostedEditor> (HostedEditor::Options{ GetParam(), editorBeforePrepare });
        EXPECT_TRUE (editor->isReady()) << editor->getError();
        return editor->isReady() ? std::move (editor) : nullptr;
    }
};

std::string formatName (const ::testing::TestParamInfo<Format>& info) { return ::testing::PrintToString (info.param); }
} // namespace

TEST_P (HostedEditorTest, EqDisplayIsRightWhenTheEditorFirstOpens)
{
    // Hosts open the editor after preparing the plug-in (Ardour) or before (others).
    for (const auto editorBeforePrepare : { false, true })
    {
        SCOPED_TRACE (editorBeforePrepare ? "editor before preparation" : "editor after preparation");
        auto editor = open (editorBeforePrepare);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (waitUntil ([&] { return displayIsFlatAndDrawn (*editor); }, 10000))
            << "the bands' areas are filled below the 0 dB line, or the total curve is missing";
    }
}

TEST_P (HostedEditorTest, APresetIsNamedByTypingIntoTheSaveDialog)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);

    // The header's save button opens the dialog, whose panel then covers the EQ display.
    editor->click ({ 696, 24 });
    ASSERT_TRUE (waitUntil (
        [&] {
            return editor->pixel ({ 514, 250 }) == 0x353738;
        },
        10000))
        << "the save dialog did not open";

    // The click selects the field's text for typing over and takes the keyboard focus for the
    // editor's window. The host's window takes it back a moment later, as Ardour's does when its
    // loop answers the window manager's focus message for the click late: the keys typed next
    // still reach the field (in Ardour a VST3's went to its shortcuts).
    editor->click ({ 514, 96 });
    ASSERT_TRUE (waitUntil ([&] { return editor->editorHasKeyboardFocus(); }, 10000));
    editor->focusHostWindow();
    waitUntil ([&] { return editor->editorHasKeyboardFocus(); }, 1000);
    editor->type ("typed 21");
    editor->click ({ 682, 470 });

    const auto saved = [&]
    {
        std::vector<std::string> names;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (editor->getHome(), ignored))
            // Presets are written to a temporary file first, then renamed.
            if (entry.path().extension() == ".moxp" &&
                entry.path().filename().string().find ("_temp") == std::string::npos)
                names.push_back (entry.path().filename().string());
        return names;
    };
    EXPECT_TRUE (waitUntil ([&] { return !saved().empty(); }, 10000)) << "no preset was saved";
    EXPECT_TRUE (editor->getKeysTakenByHost().empty()) << "keys went to the host's window";
    EXPECT_EQ (saved(), std::vector<std::string>{ "typed 21.moxp" }) << "the name typed did not reach the field whole";
}

TEST_P (HostedEditorTest, EveryClickOnTheModeSwitchChangesTheMode)
{
    auto editor = open();
    ASSERT_NE (editor, nullptr);

    // Each click flips the mode in the plug-in and in what the host holds by itself, with no more
    // input (an LV2 editor that left its input waiting took a click only with the next one, so
    // that two then undid each other). How long that takes is the machine's business.
    constexpr int clicks = 10;
    std::string missedByPlugin, missedByHost;
    for (int i = 0; i < clicks; ++i)
    {
        const auto expected = i % 2 == 0 ? 1.0 : 0.0;
        const auto clicked = std::chrono::steady_clock::now();
        editor->click ({ 905, 67 });
        const auto pluginFlipped = [&] { return editor->stateValue ("paramMode") == expected; };
        const auto hostFlipped = [&] { return editor->value ("Mode") == (float)expected; };
        // The host's value first: the plug-in's is read from a whole saved state, which a busy
        // host is slow to make.
        waitUntil ([&] { return hostFlipped() && pluginFlipped(); }, 10000);
        if (!pluginFlipped())
            missedByPlugin += " " + std::to_string (i + 1);
        if (!hostFlipped())
            missedByHost += " " + std::to_string (i + 1);
        // Not a double-click.
        std::this_thread::sleep_until (clicked + std::chrono::milliseconds (600));
    }
    EXPECT_TRUE (missedByPlugin.empty()) << "clicks that did not flip the plug-in's mode:" << missedByPlugin;
    EXPECT_TRUE (missedByHost.empty()) << "clicks that did not flip the host's mode:" << missedByHost;

    // The host was told of each change once, in order.
    const auto changes = editor->changesOf ("Mode");
    EXPECT_EQ (changes.size(), (size_t)clicks);
    for (size_t i = 0; i < std::min (changes.size(), (size_t)clicks); ++i)
        EXPECT_FLOAT_EQ (changes[i], i % 2 == 0 ? 1.0f : 0.0f) << "click " << i + 1;
}

TEST_P (HostedEditorTest, ADragEndsWhereTheMouseEnds)
{
    // Where a parameter must be when the mouse stops: its identifier and raw value for the
    // plug-in's state, its name and normalised value for the host, and how near is near enough.
    struct Expected
    {
        const char* id;
        double raw;
        const char* name;
        double normalised, rawTolerance;
    };

    // Band 2's dot (500 Hz, 0 dB) to 400 px into the display and 60 px from its top: the frequency
    // is the position along the display's axis, the gain 24 dB over the display's height less 4 px.
    const auto dotGain = -(60.0 - displaySize.height * 0.5) / ((displaySize.height - 4) / 24.0);
    // The Mid In knob 80 px up: the framework's knobs take 250 px for their whole range (-24..24 dB).
    const auto knobGain = 80.0 / 250.0 * 48.0;

    struct Drag
    {
        const char* what;
        Point from, to;
        std::vector<Expected> expected;
    };
    const std::vector<Drag> drags = {
        { "band 2's dot",
          { displayTopLeft.x + 248, zeroDecibelY },
          { displayTopLeft.x + 400, displayTopLeft.y + 60 },
          { { "paramMidEQBand2Freq", 400.0 / displaySize.width, "Mid Band 2 Freq", 400.0 / displaySize.width, 0.005 },
            { "paramMidEQBand2Gain", dotGain, "Mid Band 2 Gain", (dotGain + 12.0) / 24.0, 0.25 } } },
        { "the Mid In knob",
          { 618, 405 },
          { 618, 325 },
          { { "paramMidInGain", knobGain, "Mid In Gain", (knobGain + 24.0) / 48.0, 0.5 } } },
    };

    auto editor = open();
    ASSERT_NE (editor, nullptr);

    for (const auto& drag : drags)
    {
        SCOPED_TRACE (drag.what);
        const auto pluginArrived = [&]
        {
            return std::all_of (drag.expected.begin(), drag.expected.end(),
                                [&] (const Expected& e)
                                { return std::abs (editor->stateValue (e.id) - e.raw) < e.rawTolerance; });
        };
        const auto hostArrived = [&]
        {
            return std::all_of (drag.expected.begin(), drag.expected.end(),
                                [&] (const Expected& e)
                                { return std::abs (editor->value (e.name) - e.normalised) < 0.01; });
        };
        const auto describe = [&]
        {
            std::string text;
            for (const auto& e : drag.expected)
                text += std::string (e.id) + ": plug-in " + std::to_string (editor->stateValue (e.id)) + ", host " +
                        std::to_string (editor->value (e.name)) + ", wanted " + std::to_string (e.raw) + " (" +
                        std::to_string (e.normalised) + "); ";
            return text;
        };

        editor->drag (drag.from, drag.to);

        // Where the mouse stopped, with no more input (an LV2 editor that left its input waiting
        // caught up only with later events) ...
        EXPECT_TRUE (waitUntil ([&] { return hostArrived() && pluginArrived(); }, 10000)) << describe();

        // ... and still there once the mouse has moved on over the editor, when anything held back
        // has come through.
        editor->moveOver ({ 700, 420 });
        editor->moveOver ({ 720, 440 });
        pause (300);
        EXPECT_TRUE (pluginArrived() && hostArrived()) << describe();
    }
}

TEST_P (HostedEditorTest, TheHostWindowAndTheEditorFollowEachOtherBothWays)
{
    // The LV2's own part, its reach into the host's window, is checked by HostWindowFollowerTest.
    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->hostWindowIsResizable()) << "the host was told, when it asked, that it may not resize";

    const auto near = [] (Size actual, Size wanted)
    { return std::abs (actual.width - wanted.width) <= 2 && std::abs (actual.height - wanted.height) <= 2; };
    const auto editorIs = [&] (Size size) { return near (editor->getEditorSize(), size); };
    const auto hostIs = [&] (Size size) { return near (editor->getHostWindowSize(), size); };
    const auto describe = [&]
    {
        const auto host = editor->getHostWindowSize();
        const auto own = editor->getEditorSize();
        return "host " + std::to_string (host.width) + "x" + std::to_string (host.height) + ", editor " +
               std::to_string (own.width) + "x" + std::to_string (own.height);
    };

    // The editor changes its own size by its corner, larger, smaller, and smaller than it opened
    // (Ardour keeps a resizable VST3's window no smaller than the size it opened at): the host's
    // window follows each way.
    for (const auto& [dx, dy] : { std::pair{ 300, 160 }, std::pair{ -150, -80 }, std::pair{ -400, -213 } })
    {
        // A drag starts once the host has laid its window out for good around the editor: a busy
        // host that lays it out late for an earlier size forces that size back onto the editor,
        // in the middle of a drag or after it.
        const auto steadySize = [&, last = Size{}]() mutable
        {
            const auto now = editor->getEditorSize();
            const auto same = now.width == last.width && now.height == last.height && hostIs (now);
            last = now;
            return same;
        };
        EXPECT_TRUE (waitUntilSteady (steadySize, 500, 5000)) << describe();
        const auto before = editor->getEditorSize();
        editor->drag ({ before.width - 4, before.height - 4 }, { before.width - 4 + dx, before.height - 4 + dy }, 15,
                      40);
        EXPECT_TRUE (
            waitUntil ([&] { return std::abs (editor->getEditorSize().width - (before.width + dx)) <= 3; }, 10000))
            << describe();
        // The host lays its window out again for sizes the editor passed through on the way, so the
        // two agree for good only once those late layouts are over.
        EXPECT_TRUE (waitUntilSteady ([&] { return hostIs (editor->getEditorSize()); }, 300, 10000)) << describe();
    }

    // The next click is taken as a click, and both keep their size (an LV2 host's window used to
    // jump back to the editor's old size at the next click).
    const auto settled = editor->getEditorSize();
    const auto scale = (float)settled.width / 987.0f;
    const auto scaled = [scale] (Point p) { return Point{ (int)((float)p.x * scale), (int)((float)p.y * scale) }; };
    editor->click (scaled ({ 905, 67 }));
    EXPECT_TRUE (waitUntil ([&] { return editor->stateValue ("paramMode") == 1.0; }, 10000));
    EXPECT_TRUE (editorIs (settled) && hostIs (settled)) << describe();

    // Back to 987 x 526 from the logo's menu ("Reset GUI scaling", its second item; the menu takes
    // the editor's scale): the host's window follows.
    chooseFromLogoMenu (*editor, 1, scale);
    EXPECT_TRUE (waitUntil ([&] { return editorIs ({ 987, 526 }) && hostIs ({ 987, 526 }); }, 10000)) << describe();

    // The user drags the host's window larger, then smaller again (hosts keep it no smaller than
    // the size the editor last took of its own): the editor fills it.
    for (const Size size : { Size{ 1480, 789 }, Size{ 1200, 640 } })
    {
        editor->resizeHostWindow (size);
        EXPECT_TRUE (waitUntil ([&] { return hostIs (size) && editorIs (size); }, 10000))
            << describe() << ", wanted " << size.width << "x" << size.height;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
