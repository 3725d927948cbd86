// A program that paces itself by polling port 3DAh, as DOS programs do, in
// the window under an X server of the test's own: 300 frames take 300
// retraces, with the recording running as well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

TEST(PollWindow, ThreeHundredFramesOfPollingTakeThreeHundredRetraces) {
    XServer server(1920, 1200);
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quorvan-poll-window-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "with recording" : "without recording");
        const std::string gif = recording ? (dir / "run.gif").string() : "";
        LiveChild client({QUORVAN_FRAME_LOOP, "poll", "300", (dir / "last.png").string()},
                         {{"DISPLAY", server.name()},
                          {"WAYLAND_DISPLAY", ""},
                          {"QUORVAN_DISPLAY", "window"},
                          {"QUORVAN_SCALE", "1"},
                          {"QUORVAN_RECORD", gif},
                          {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"},
                          {"TSAN_OPTIONS", "suppressions=" QUORVAN_TSAN_SUPPRESSIONS}});
        EXPECT_EQ(client.wait(120s), 0) << client.errors();
        // Each frame saw the next retrace; a program the host held up may
        // finish up to three latched retraces behind the clock, and a host
        // that holds it up for longer than three frames at once (a machine
        // busy with other work) loses the retraces beyond the latch.
        int retraces = 0, frames = 0;
        ASSERT_EQ(std::sscanf(client.output().c_str(), "poll: %d retraces, %d frames drawn", &retraces, &frames), 2)
            << client.output() << client.errors();
        EXPECT_EQ(frames, 300);
        EXPECT_GE(retraces, 300) << client.output();
        EXPECT_LE(retraces, 315) << client.output();
        EXPECT_EQ(client.errors(), "");
        if (recording) {
            EXPECT_TRUE(std::filesystem::exists(gif));
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvan::testing
