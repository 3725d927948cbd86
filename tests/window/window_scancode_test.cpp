// Keys typed into the window reach a program's interrupt 9 handler as the
// make and break bytes of scan code set 1 at port 60h.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kPatience = 30s;
constexpr int kPatienceMs = 30000;

// Each key goes from xdotool through the X server to the client, whose handler stores the bytes
// and whose main loop prints them as "code XX" lines.
TEST(WindowScanCodes, KeysTypedIntoTheWindowReachAnInterrupt9Handler) {
    XServer server(1280, 1024);
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    std::map<std::string, std::string> env{{"DISPLAY", server.name()},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"QUORVAN_DISPLAY", ""},
                                           {"QUORVAN_SCALE", "1"},
                                           {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"},
                                           {"TSAN_OPTIONS", "suppressions=" QUORVAN_TSAN_SUPPRESSIONS}};
    LiveChild client({QUORVAN_WINDOW_CLIENT, "scancodes"}, env);
    // The client says "ready" only after it has installed its handler, so no key typed from here
    // on can miss it.
    ASSERT_EQ(client.readLine(kPatience), "ready") << client.errors();
    std::optional<XWindowPlace> w = server.findWindow("QUORVAN - 101h", kPatienceMs);
    ASSERT_TRUE(w);
    auto xdotool = [&](std::vector<std::string> args) {
        args.insert(args.begin(), QUORVAN_XDOTOOL);
        ChildResult r = runProgram(args, {{"DISPLAY", server.name()}});
        // Inside a lambda this returns from the lambda alone: a failed call marks the test as
        // failed, but the steps after it still run.
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    };
    // The key command below names no window, so the keys go to whichever has the focus.
    xdotool({"windowfocus", "--sync", std::to_string(w->id)});
    struct Key {
        const char* keys;
        std::vector<std::string> codes;  // pressed, then released
    };
    // A release is the press code with 80h added: 1E becomes 9E. Left and Delete send E0 before
    // both, which makes four bytes.
    const Key keys[] = {
        {"a", {"1E", "9E"}},
        {"Escape", {"01", "81"}},
        {"space", {"39", "B9"}},
        {"Left", {"E0", "4B", "E0", "CB"}},
        {"Delete", {"E0", "53", "E0", "D3"}},
    };
    std::vector<std::string> seen;
    for (const Key& k : keys) {
        SCOPED_TRACE(k.keys);
        xdotool({"key", k.keys});
        std::vector<std::string> got;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Stops as soon as the expected number of bytes is there. A surplus byte stays unread and
        // turns up in the next key's list.
        while (got.size() < k.codes.size() && std::chrono::steady_clock::now() < deadline) {
            std::optional<std::string> line = client.readLine(200ms);
            if (line && line->rfind("code ", 0) == 0) got.push_back(line->substr(5));
        }
        EXPECT_EQ(got, k.codes);
    }
    // End of input is what ends the client's loop, after which it returns 0.
    client.closeInput();
    EXPECT_EQ(client.wait(kPatience), 0) << client.errors();
}

}  // namespace
}  // namespace quorvan::testing
