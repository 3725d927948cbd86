// QUORVAN_SCALE larger than the screen: the window is cut to the largest
// scale that fits, with one line on standard error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

TEST(WindowScale, AScaleTooLargeForTheScreenIsCutWithOneLine) {
    XServer server(1024, 768);
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("quorvan-window-scale-" + std::to_string(getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder() { std::filesystem::remove_all(path); }
    } folder;
    const std::filesystem::path& dir = folder.path;
    {
        LiveChild client({QUORVAN_WINDOW_CLIENT, "picture", (dir / "picture.rgb").string()},
                         {{"DISPLAY", server.name()},
                          {"WAYLAND_DISPLAY", ""},
                          {"QUORVAN_DISPLAY", ""},
                          {"QUORVAN_SCALE", "16"},
                          {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"},
                          {"TSAN_OPTIONS", "suppressions=" QUORVAN_TSAN_SUPPRESSIONS}});
        ASSERT_EQ(client.readLine(30s), "ready") << client.errors();
        std::optional<XWindowPlace> w = server.findWindow("QUORVAN - 101h", 30000);
        ASSERT_TRUE(w) << client.errors();
        EXPECT_EQ(w->width, 640u);
        EXPECT_EQ(w->height, 480u);
        // The line comes before the window shows; what has come is read in.
        // (How the program ends is the other window tests' matter.)
        static_cast<void>(client.readLine(200ms));
        const std::string& errors = client.errors();
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        // The window opens on the text screen (720 x 400 at 4:3) or, when
        // the client is quicker, on mode 101h; either is said once.
        const bool text = errors.find("QUORVAN_SCALE=16 makes a 11520 x 8640 window, larger than the 1024 x 768 "
                                      "desktop; using 1.") != std::string::npos;
        const bool graphics = errors.find("QUORVAN_SCALE=16 makes a 10240 x 7680 window, larger than the 1024 x 768 "
                                          "desktop; using 1.") != std::string::npos;
        EXPECT_TRUE(text || graphics) << errors;
    }
}

}  // namespace
}  // namespace quorvan::testing
