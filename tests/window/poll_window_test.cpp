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
        EXPECT_EQ(client.output().rfind("poll: 300 retraces, 300 frames drawn, ", 0), 0u)
            << client.output() << client.errors();
        EXPECT_EQ(client.errors(), "");
        if (recording) EXPECT_TRUE(std::filesystem::exists(gif));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvan::testing
