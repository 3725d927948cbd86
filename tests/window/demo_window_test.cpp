// quorvan-demo live in a window: the mouse moves its cursor and Esc ends it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    // Left alone the live scene ends after 180 frames (3 s), and on a busy
    // machine the steps below can take longer than that. A run whose scene
    // ended by itself before the Esc shows nothing either way; it is made
    // again, a few times.
    constexpr int kRuns = 5;
    for (int run = 1; run <= kRuns; ++run) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        LiveChild demo({QUORVAN_DEMO_PATH, "--window", "--scene", "cursor", "--out", dir.string()},
                       {{"DISPLAY", server.name()}, {"WAYLAND_DISPLAY", ""}, {"QUORVAN_DISPLAY", ""}, {"QUORVAN_SCALE", "1"},
                        {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"}});
        std::optional<XWindowPlace> w = server.findWindow("QUORVAN - 101h", kPatienceMs);
        ASSERT_TRUE(w) << demo.errors();
        const std::string id = std::to_string(w->id);
        bool endedByItself = false;
        auto running = [&] {
            if (!endedByItself && demo.wait(0ms)) endedByItself = true;
            return !endedByItself;
        };
        auto xdotool = [&](std::vector<std::string> args) {
            if (!running()) return false;
            args.insert(args.begin(), QUORVAN_XDOTOOL);
            ChildResult r = runProgram(args, {{"DISPLAY", server.name()}});
            if (r.exitCode != 0 && running()) ADD_FAILURE() << r.errors;
            return r.exitCode == 0;
        };
        // The window shows the cursor at (x, y): the demo has read the move.
        // A key that came in the same frame as the move would end the scene
        // before the cursor follows it.
        auto cursorShownAt = [&](int x, int y) {
            auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
            do {
                if (arrowTipIn(server.capture(w->x + x, w->y + y, 2, 3))) return true;
                std::this_thread::sleep_for(20ms);
            } while (running() && std::chrono::steady_clock::now() < deadline);
            return false;
        };
        // The driver's reset at the demo's start puts the mouse in the middle
        // until it moves: move it once the demo runs, then to the place.
        bool followed = xdotool({"windowfocus", "--sync", id}) && xdotool({"mousemove", "--window", id, "400", "300"}) &&
                        cursorShownAt(400, 300) && xdotool({"mousemove", "--window", id, "420", "310"}) &&
                        cursorShownAt(420, 310) && xdotool({"key", "Escape"});
        std::optional<int> exitCode = demo.wait(std::chrono::milliseconds(kPatienceMs));
        if (endedByItself && run < kRuns) {
            std::printf("run %d: the scene ended by itself before the test's steps; once more\n", run);
            continue;
        }
        EXPECT_TRUE(followed) << (endedByItself ? "the scene ended by itself before the test's steps in every run" : "");
        ASSERT_EQ(exitCode, 0) << demo.errors();
        // The arrow's tip (outline) at the mouse, its fill below and right of it.
        PngPicture picture;
        std::string error;
        ASSERT_TRUE(readPngPicture((dir / "7-cursor.png").string(), picture, error)) << error;
        EXPECT_EQ(picture.colourAt(310 * picture.width + 420), (std::array<uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(picture.colourAt(312 * picture.width + 421), (std::array<uint8_t, 3>{255, 255, 255}));
        break;
    }
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvan::testing
