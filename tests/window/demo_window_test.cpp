// quorvan-demo live in a window: the mouse moves its cursor and Esc ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/golden_files.h"
#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

// How long a step may take on a busy machine; every wait ends as soon as
// what it waits for has come.
constexpr int kPatienceMs = 30000;

// The arrow's tip (outline) at the top left of `rgb`, a 2 x 3 piece of the
// screen, and its fill below and right of it.
bool arrowTipIn(const std::vector<uint8_t>& rgb) {
    const std::vector<uint8_t> outline{0, 0, 0}, fill{255, 255, 255};
    return rgb.size() == 18 && std::equal(outline.begin(), outline.end(), rgb.begin()) &&
           std::equal(fill.begin(), fill.end(), rgb.begin() + 15);
}

TEST(DemoWindow, TheMouseMovesTheCursorAndEscEndsTheDemo) {
    XServer server(1920, 1200);
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorvan-demo-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        LiveChild demo({QUORVAN_DEMO_PATH, "--window", "--scene", "cursor", "--out", dir.string()},
                       {{"DISPLAY", server.name()}, {"WAYLAND_DISPLAY", ""}, {"QUORVAN_DISPLAY", ""}, {"QUORVAN_SCALE", "1"},
                        {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"}});
        std::optional<XWindowPlace> w = server.findWindow("QUORVAN - 101h", kPatienceMs);
        ASSERT_TRUE(w) << demo.errors();
        const std::string id = std::to_string(w->id);
        auto xdotool = [&](std::vector<std::string> args) {
            args.insert(args.begin(), QUORVAN_XDOTOOL);
            ChildResult r = runProgram(args, {{"DISPLAY", server.name()}});
            EXPECT_EQ(r.exitCode, 0) << r.errors;
        };
        xdotool({"windowfocus", "--sync", id});
        // The window shows the cursor at (x, y): the demo has read the move.
        // A key that came in the same frame as the move would end the scene
        // before the cursor follows it.
        auto cursorShownAt = [&](int x, int y) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
            do {
                if (arrowTipIn(server.capture(w->x + x, w->y + y, 2, 3))) return true;
                std::this_thread::sleep_for(20ms);
            } while (std::chrono::steady_clock::now() < deadline);
            return false;
        };
        // The driver's reset at the demo's start puts the mouse in the middle
        // until it moves: move it once the demo runs, then to the place.
        xdotool({"mousemove", "--window", id, "400", "300"});
        EXPECT_TRUE(cursorShownAt(400, 300));
        xdotool({"mousemove", "--window", id, "420", "310"});
        EXPECT_TRUE(cursorShownAt(420, 310));
        xdotool({"key", "Escape"});
        ASSERT_EQ(demo.wait(std::chrono::milliseconds(kPatienceMs)), 0) << demo.errors();
    }
    // The arrow's tip (outline) at the mouse, its fill below and right of it.
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPngPicture((dir / "7-cursor.png").string(), picture, error)) << error;
    EXPECT_EQ(picture.colourAt(310 * picture.width + 420), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(picture.colourAt(312 * picture.width + 421), (std::array<uint8_t, 3>{255, 255, 255}));
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvan::testing
