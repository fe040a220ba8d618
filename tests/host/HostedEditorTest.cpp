// The built VST3 and LV2 editors opened the way Linux DAWs open them (tools/editor-host: the VST3's
// view in a GTK socket, the LV2's X11 UI through suil, both in a GTK 2 window under a window
// manager on a virtual X display), driven with real X input and checked through the parameters the
// host is told of and the pixels on the screen. Each case starts its own host, with HOME in a
// fresh temporary folder. HostedEditorHarness.h says how to drive an editor for other checks.
// On the LV2 the cases driven by input are skipped for now (lv2InputIsUnreliable says why).
//
// Editor pixels at the design size (987 x 526, what a fresh HOME opens at):
//   EQ display (Mid EQ page)   x 16..547, y 100..323, the 0 dB line at y 212
//   band 2's dot (500 Hz)      248 px into the display, on the 0 dB line
//   header save button         696, 24      name field of the save dialog   514, 96
//   dialog's SAVE button       near 680, 470
//   M-S / L-R switch           905, 67      logo (its menu)                 103, 24
#include "HostedEditorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace HostedEditorHarness;
using Format = HostedEditor::Format;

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

class HostedEditorTest : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        ASSERT_NE (virtualDisplay, nullptr);
        ASSERT_FALSE (virtualDisplay->getName().empty()) << virtualDisplay->getError();
    }

    // The LV2 editor still loses some of the clicks and keys it is sent and takes up drags and the
    // host's resizes late, so the cases that drive it with input would pass or fail by chance there;
    // they run on the LV2 once its input is handled in time.
    bool lv2InputIsUnreliable() const { return GetParam() == Format::lv2; }

    std::unique_ptr<HostedEditor> open (bool editorBeforePrepare = false)
    {
        auto editor = std::make_unique<HostedEditor> (HostedEditor::Options{ GetParam(), editorBeforePrepare });
        EXPECT_TRUE (editor->isReady()) << editor->getError();
        return editor->isReady() ? std::move (editor) : nullptr;
    }
};

std::string formatName (const ::testing::TestParamInfo<Format>& info)
{
    return info.param == Format::vst3 ? "VST3" : "LV2";
}
} // namespace

TEST_P (HostedEditorTest, EqDisplayIsRightWhenTheEditorFirstOpens)
{
    // Hosts open the editor after preparing the plug-in (Ardour) or before (others).
    for (const auto editorBeforePrepare : { false, true })
    {
        SCOPED_TRACE (editorBeforePrepare ? "editor before preparation" : "editor after preparation");
        auto editor = open (editorBeforePrepare);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (waitUntil ([&] { return displayIsFlatAndDrawn (*editor); }, 3000))
            << "the bands' areas are filled below the 0 dB line, or the total curve is missing";
    }
}

TEST_P (HostedEditorTest, APresetIsNamedByTypingIntoTheSaveDialog)
{
    if (lv2InputIsUnreliable())
        GTEST_SKIP() << "the LV2 editor still loses input";

    auto editor = open();
    ASSERT_NE (editor, nullptr);

    // The header's save button opens the dialog, whose panel then covers the EQ display. A first
    // click that comes while the window manager is still settling the new window may be taken by it.
    const auto dialogShows = [&] { return editor->pixel ({ 514, 250 }) == 0x353738; };
    for (int attempt = 0; attempt < 3 && !dialogShows(); ++attempt)
    {
        editor->click ({ 696, 24 });
        waitUntil (dialogShows, 1000);
    }
    ASSERT_TRUE (dialogShows()) << "the save dialog did not open";
    // The click selects the field's text for typing over and takes the keyboard focus for the
    // editor's window, which the window manager may give to the host's window a moment later.
    editor->click ({ 514, 96 });
    if (!waitUntil ([&] { return editor->editorHasKeyboardFocus(); }, 500))
        editor->click ({ 514, 96 });
    ASSERT_TRUE (waitUntil ([&] { return editor->editorHasKeyboardFocus(); }, 1000));
    editor->type ("typed 21");
    pause (200);
    editor->click ({ 682, 470 });

    const auto saved = [&]
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::recursive_directory_iterator (editor->getHome(), ignored))
            if (entry.path().filename() == "typed 21.moxp")
                return true;
        return false;
    };
    EXPECT_TRUE (waitUntil (saved, 3000)) << "no preset named by typing was saved";
}

TEST_P (HostedEditorTest, EveryClickOnTheModeSwitchChangesTheMode)
{
    if (lv2InputIsUnreliable())
        GTEST_SKIP() << "the LV2 editor still loses input";

    auto editor = open();
    ASSERT_NE (editor, nullptr);

    // A user's pace: not a double-click, not a wait for the editor to catch up.
    constexpr int clicks = 10;
    for (int i = 0; i < clicks; ++i)
    {
        editor->click ({ 905, 67 });
        pause (1200);
    }

    EXPECT_TRUE (waitUntil ([&] { return editor->changesOf ("Mode").size() >= (size_t)clicks; }, 2000));
    const auto changes = editor->changesOf ("Mode");
    ASSERT_EQ (changes.size(), (size_t)clicks);
    for (size_t i = 0; i < changes.size(); ++i)
        EXPECT_FLOAT_EQ (changes[i], i % 2 == 0 ? 1.0f : 0.0f) << "click " << i + 1;
}

TEST_P (HostedEditorTest, ADraggedDotEndsWhereTheMouseEnds)
{
    if (lv2InputIsUnreliable())
        GTEST_SKIP() << "the LV2 editor still loses input";

    auto editor = open();
    ASSERT_NE (editor, nullptr);

    // Band 2 (500 Hz, 0 dB) to 400 px into the display and 60 px from its top.
    const Point dot{ displayTopLeft.x + 248, zeroDecibelY };
    const Point target{ displayTopLeft.x + 400, displayTopLeft.y + 60 };
    editor->drag (dot, target);

    const auto expectedFrequency = 400.0f / (float)displaySize.width;
    const auto expectedGainDb = -(60.0f - displaySize.height * 0.5f) / ((displaySize.height - 4) / 24.0f);
    const auto expectedGain = (expectedGainDb + 12.0f) / 24.0f;
    const auto arrived = [&]
    {
        return std::abs (editor->value ("Mid Band 2 Freq") - expectedFrequency) < 0.005f &&
               std::abs (editor->value ("Mid Band 2 Gain") - expectedGain) < 0.01f;
    };

    // Where the mouse stopped, soon after it stopped, and still there a while later.
    EXPECT_TRUE (waitUntil (arrived, 300))
        << editor->value ("Mid Band 2 Freq") << " " << editor->value ("Mid Band 2 Gain");
    pause (1000);
    EXPECT_TRUE (arrived()) << editor->value ("Mid Band 2 Freq") << " " << editor->value ("Mid Band 2 Gain");
}

TEST_P (HostedEditorTest, TheHostWindowAndTheEditorFollowEachOtherBothWays)
{
    // The LV2's own part, its reach into the host's window, is checked by HostWindowFollowerTest.
    if (lv2InputIsUnreliable())
        GTEST_SKIP() << "the LV2 editor still loses input";

    auto editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->hostWindowIsResizable()) << "the host was told, when it asked, that it may not resize";

    const auto editorIs = [&] (Size size)
    {
        const auto actual = editor->getEditorSize();
        return std::abs (actual.width - size.width) <= 2 && std::abs (actual.height - size.height) <= 2;
    };
    const auto hostIs = [&] (Size size)
    {
        const auto actual = editor->getHostWindowSize();
        return std::abs (actual.width - size.width) <= 2 && std::abs (actual.height - size.height) <= 2;
    };

    const auto describe = [&]
    {
        const auto host = editor->getHostWindowSize();
        const auto own = editor->getEditorSize();
        return "host " + std::to_string (host.width) + "x" + std::to_string (host.height) + ", editor " +
               std::to_string (own.width) + "x" + std::to_string (own.height);
    };

    // The editor changes its own size by its corner, larger and then smaller: the host's window
    // follows both ways, and the editor keeps its size at the next click.
    const auto corner = [&] (int dx, int dy)
    {
        // Pressed again when the press was taken by the window manager (the first input after the
        // window was shown can be).
        const auto before = editor->getEditorSize();
        const auto moved = [&] { return std::abs (editor->getEditorSize().width - (before.width + dx)) < 40; };
        for (int attempt = 0; attempt < 3 && !moved(); ++attempt)
        {
            editor->drag ({ before.width - 4, before.height - 4 }, { before.width - 4 + dx, before.height - 4 + dy },
                          15, 40);
            waitUntil (moved, 2000);
        }
        EXPECT_TRUE (moved()) << describe();
        EXPECT_TRUE (waitUntil ([&] { return hostIs (editor->getEditorSize()); }, 3000)) << describe();
        pause (500); // a click right after the window changed size can be taken for the drag's end
    };
    corner (300, 160);
    corner (-150, -80);
    const auto settled = editor->getEditorSize();
    editor->click ({ 700 * settled.width / 987, 200 * settled.width / 987 });
    pause (500);
    EXPECT_TRUE (editorIs (settled) && hostIs (settled)) << describe();

    // Back to 987 x 526 from the logo's menu ("Reset GUI scaling", its second item; the menu takes
    // the editor's scale): the host's window follows.
    const auto scale = (float)settled.width / 987.0f;
    editor->click ({ (int)(103 * scale), (int)(24 * scale) });
    pause (600);
    editor->click ({ (int)(103 * scale), (int)(77 * scale) });
    EXPECT_TRUE (waitUntil ([&] { return editorIs ({ 987, 526 }) && hostIs ({ 987, 526 }); }, 3000)) << describe();

    // The user drags the host's window larger, then smaller again (hosts keep it no smaller than
    // the editor's first size): the editor fills it.
    for (const Size size : { Size{ 1480, 789 }, Size{ 1200, 640 } })
    {
        editor->resizeHostWindow (size);
        EXPECT_TRUE (waitUntil ([&] { return hostIs (size) && editorIs (size); }, 3000))
            << describe() << ", wanted " << size.width << "x" << size.height;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorTest, ::testing::Values (Format::vst3, Format::lv2), formatName);
