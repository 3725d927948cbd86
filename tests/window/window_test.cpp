// The live window under an X server of the test's own: its size and title,
// the picture it shows pixel for pixel, whole frames only, mode changes,
// closing it, and running headless without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>

#include "present/window_geometry.h"
#include "support/child_process.h"
#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

// How long a step may take on a busy machine; every wait ends as soon as
// what it waits for has come.
constexpr std::chrono::milliseconds kPatience = 30s;
// The same limit as kPatience, as the plain int that findWindow takes; change the two together.
constexpr int kPatienceMs = 30000;

// Pixels row by row from the top, three bytes each with no padding between rows, so a 640 x 480
// picture has 921,600 bytes in `rgb`. Screenshots and scaled() use the same layout, which lets
// whole vectors be compared.
struct Picture {
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Gives each test a server and a scratch directory of its own. Clients are locals of the test
// bodies, so they are gone before `server_` stops the display they are connected to.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests pass the same 1920 x 1200 to windowGeometry when they compute what to expect,
        // so the two have to change together.
        server_ = std::make_unique<XServer>(1920, 1200);
        if (!server_->ok()) GTEST_SKIP() << "Xvfb could not be started";
        // The process id and the test name keep tests that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() / ("quorvan-window-" + std::to_string(getpid()) + "-" +
                                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the client on the test's server. `args` follow the program's path, so args[0] is the
    // scenario the client runs.
    std::unique_ptr<LiveChild> start(const std::vector<std::string>& args, std::map<std::string, std::string> env = {}) {
        std::vector<std::string> argv{QUORVAN_WINDOW_CLIENT};
        argv.insert(argv.end(), args.begin(), args.end());
        // emplace adds a variable only if the test has not set it, so values given in `env` win
        // over these defaults. The empty values make LiveChild remove the variables, which keeps
        // the desktop session that runs the tests from deciding where the window opens.
        env.emplace("DISPLAY", server_->name());
        env.emplace("WAYLAND_DISPLAY", "");
        env.emplace("QUORVAN_DISPLAY", "");
        return std::make_unique<LiveChild>(argv, withLeakSuppressions(env));
    }

    // SDL and D-Bus keep allocations of their own to the end of the process,
    // and Mesa runs threads of its own: sanitized builds leave those alone.
    static std::map<std::string, std::string> withLeakSuppressions(std::map<std::string, std::string> env) {
        env.emplace("LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0");
        env.emplace("TSAN_OPTIONS", "suppressions=" QUORVAN_TSAN_SUPPRESSIONS);
        return env;
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Reads the raw dump a client wrote. Call it after the client's "ready": the client closes the
    // file before it prints that line, so an earlier read could find half a picture.
    static Picture readPicture(const std::string& path, uint16_t width, uint16_t height) {
        std::ifstream in(path, std::ios::binary);
        Picture p{width, height, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
        EXPECT_EQ(p.rgb.size(), size_t{width} * height * 3) << path;
        return p;
    }

    // What the window shows of `picture` at geometry `g`.
    static std::vector<uint8_t> scaled(const Picture& picture, const present::WindowGeometry& g) {
        std::vector<uint8_t> out;
        out.reserve(size_t{g.width} * g.height * 3);
        for (uint32_t row = 0; row < g.height; ++row) {
            // Rows go through the geometry's own mapping because the height can be stretched by
            // another factor than the width; see the 4:3 case of the mode test.
            uint32_t line = present::pictureLineOfRow(g, row);
            for (uint32_t column = 0; column < g.width; ++column) {
                const uint8_t* p = &picture.rgb[(size_t{line} * picture.width + column / g.scale) * 3];
                out.insert(out.end(), p, p + 3);
            }
        }
        return out;
    }

    // Screenshots of the window until one equals one of `expected` (its
    // index) or the time is up (-1).
    int waitForAny(const XWindowPlace& w, const std::vector<std::vector<uint8_t>>& expected,
                   std::chrono::milliseconds timeout = kPatience) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // At least one screenshot is taken, even with a timeout of zero. A capture that fails
        // comes back empty and so matches no picture; the loop simply tries again.
        do {
            std::vector<uint8_t> shot = server_->capture(w.x, w.y, w.width, w.height);
            for (size_t i = 0; i < expected.size(); ++i) {
                // The comparison is exact, with no tolerance for colour or position. If two
                // expected pictures were equal, the lower index would be returned.
                if (shot == expected[i]) return static_cast<int>(i);
            }
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return -1;
    }

    // Runs xdotool on the test's X server.
    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), QUORVAN_XDOTOOL);
        // A failure here ends this helper but not the test that called it.
        ChildResult r = runProgram(args, {{"DISPLAY", server_->name()}});
        ASSERT_EQ(r.exitCode, 0) << r.errors;
    }

    // Reads lines until `expected` comes; false when it did not in time.
    static bool awaitLine(LiveChild& client, const std::string& expected, std::vector<std::string>& seen) {
        // Lines read on the way to `expected` are used up: they land in `seen` and are not looked
        // at again. Expectations must therefore be awaited in the order the events are caused.
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            // Short reads let the loop look at its deadline regularly; a read that times out is no
            // failure yet.
            std::optional<std::string> line = client.readLine(200ms);
            if (!line) continue;
            seen.push_back(*line);
            if (*line == expected) return true;
        }
        return false;
    }

    std::unique_ptr<XServer> server_;
    std::filesystem::path dir_;
};

TEST_F(WindowTest, ShowsTheMonitorPictureAtItsScale) {
    for (unsigned scale : {1u, 2u}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        auto client = start({"picture", path("picture.rgb")}, {{"QUORVAN_SCALE", std::to_string(scale)}});
        ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
        std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
        ASSERT_TRUE(w) << client->errors();
        EXPECT_EQ(w->title, "QUORVAN - 101h 640 x 480");
        EXPECT_EQ(w->width, 640 * scale);
        EXPECT_EQ(w->height, 480 * scale);
        present::WindowSettings settings;
        settings.scale = scale;
        present::WindowGeometry g = present::windowGeometry(640, 480, settings, 1920, 1200);
        EXPECT_EQ(waitForAny(*w, {scaled(readPicture(path("picture.rgb"), 640, 480), g)}), 0);
        client->closeInput();
        EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
    }
}

// The client changes state in two calls, SETPALETTE and then SCROLLTO. A frame taken between them
// would mix the states, and the screenshots would match neither picture.
TEST_F(WindowTest, APaletteChangeAndAPanArriveInTheSameFrame) {
    auto client = start({"alternate", path("a.rgb"), path("b.rgb")}, {{"QUORVAN_SCALE", "1"}});
    ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
    std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
    ASSERT_TRUE(w);
    present::WindowGeometry g = present::windowGeometry(640, 480, {1, false}, 1920, 1200);
    std::vector<std::vector<uint8_t>> states = {scaled(readPicture(path("a.rgb"), 640, 480), g),
                                                scaled(readPicture(path("b.rgb"), 640, 480), g)};
    // With equal pictures the test would prove nothing, since a mixture could not be told from
    // either state.
    ASSERT_NE(states[0], states[1]);
    // Frames from before the client was ready may still be on screen.
    ASSERT_NE(waitForAny(*w, states), -1);
    // Every screenshot shows one state whole: never the new palette with the
    // old pan or the other way round.
    int seen[2] = {0, 0};
    // The client changes state every second retrace, so a full cycle takes four. The 7 ms pauses
    // spread the forty screenshots over at least 280 ms, across many such cycles.
    for (int i = 0; i < 40; ++i) {
        std::vector<uint8_t> shot = server_->capture(w->x, w->y, w->width, w->height);
        bool whole = shot == states[0] || shot == states[1];
        EXPECT_TRUE(whole) << "screenshot " << i << " shows neither state";
        if (whole) ++seen[shot == states[0] ? 0 : 1];
        std::this_thread::sleep_for(7ms);
    }
    // Both states must have been seen; a window frozen on one of them would pass the check for
    // whole frames.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    client->closeInput();
    EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
}

TEST_F(WindowTest, FollowsModeChangesInSizeAndTitle) {
    struct Case {
        const char* aspect;
        unsigned modeXHeight, textHeight;
    };
    for (const Case& c : {Case{"4:3", 480, 1080}, Case{"square", 400, 800}}) {
        SCOPED_TRACE(c.aspect);
        auto client = start({"modes"}, {{"QUORVAN_SCALE", "2"}, {"QUORVAN_ASPECT", c.aspect}});
        ASSERT_EQ(client->readLine(kPatience), "101h");
        std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h 640 x 480", kPatienceMs);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->width, 1280u);
        EXPECT_EQ(w->height, 960u);
        client->writeLine("next");
        ASSERT_EQ(client->readLine(kPatience), "13h");
        w = server_->findWindow("QUORVAN - 13h 320 x 200", kPatienceMs);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->width, 640u);
        EXPECT_EQ(w->height, c.modeXHeight);
        client->writeLine("next");
        ASSERT_EQ(client->readLine(kPatience), "03h");
        w = server_->findWindow("QUORVAN - 03h 720 x 400", kPatienceMs);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->width, 1440u);
        EXPECT_EQ(w->height, c.textHeight);
        client->closeInput();
        EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
    }
}

// The idle scenario loops without end and does not read its input, so an exit code of 0 can come
// only from the close request.
TEST_F(WindowTest, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
    auto client = start({"idle"}, {{"QUORVAN_SCALE", "1"}});
    ASSERT_EQ(client->readLine(kPatience), "ready");
    std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
    ASSERT_TRUE(w);
    server_->requestClose(w->id);
    EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
}

TEST_F(WindowTest, KeysAndTheMouseReachInterrupts16hAnd33h) {
    auto client = start({"input"}, {{"QUORVAN_SCALE", "1"}});
    ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
    std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
    ASSERT_TRUE(w);
    std::string id = std::to_string(w->id);
    // xdotool sends keys to the window that has the focus. --sync waits until the focus has moved,
    // without which the first key could go elsewhere.
    xdotool({"windowfocus", "--sync", id});
    struct Key {
        const char* keys;
        const char* word;  // scan code and character, as interrupt 16h 10h gives them
    };
    // The high byte is the scan code and the low byte the character: 1E61 is key 1Eh with 'a'
    // (61h), and Ctrl turns the character into 01h. Words are in upper case because the client
    // prints them with %04X and lines are compared as text.
    const Key keys[] = {
        {"a", "1E61"},      {"shift+a", "1E41"}, {"ctrl+a", "1E01"}, {"alt+a", "1E00"},  {"Return", "1C0D"},
        {"Escape", "011B"}, {"space", "3920"},   {"F1", "3B00"},     {"F12", "8600"},    {"Left", "4BE0"},
        {"Delete", "53E0"}, {"shift+1", "0221"}, {"BackSpace", "0E08"},
    };
    std::vector<std::string> seen;
    for (const Key& k : keys) {
        xdotool({"key", k.keys});
        EXPECT_TRUE(awaitLine(*client, std::string("key ") + k.word, seen)) << k.keys;
    }
    // Picture pixels in a VBE mode; the buttons while they are held.
    xdotool({"mousemove", "--window", id, "100", "50"});
    // At scale 1 window pixels and picture pixels are the same, so the position arrives unchanged.
    EXPECT_TRUE(awaitLine(*client, "mouse 100 50 0", seen));
    xdotool({"mousedown", "1"});
    // The client samples the mouse once per retrace and prints changes only. Waiting for the
    // pressed state before the release keeps a short click from falling between two samples.
    EXPECT_TRUE(awaitLine(*client, "mouse 100 50 1", seen));
    xdotool({"mouseup", "1"});
    xdotool({"mousemove", "--window", id, "639", "479"});
    // X calls the right button 3, while interrupt 33h reports it as bit 1, hence the 2 in the
    // expected line.
    xdotool({"mousedown", "3"});
    EXPECT_TRUE(awaitLine(*client, "mouse 639 479 2", seen));
    xdotool({"mouseup", "3"});
    client->closeInput();
    EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
    std::string all;
    for (const std::string& line : seen) all += line + "\n";
    SCOPED_TRACE(all);
}

// What interrupt 33h 05h and 06h have counted of one button.
struct ButtonCounts {
    unsigned presses = 0, releases = 0;
    std::string lastPress, lastRelease;  // "X Y"
};

// Reads the clicks client's lines until `button` has `presses` and
// `releases` in all; false when they did not come in time.
bool awaitCounts(LiveChild& client, unsigned button, unsigned presses, unsigned releases,
                 std::map<unsigned, ButtonCounts>& counts, std::vector<std::string>& seen) {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (counts[button].presses < presses || counts[button].releases < releases) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::optional<std::string> line = client.readLine(200ms);
        if (!line) continue;
        seen.push_back(*line);
        char what[16] = {};
        unsigned b = 0, n = 0;
        int x = 0, y = 0;
        if (std::sscanf(line->c_str(), "%15s %u %u %d %d", what, &b, &n, &x, &y) != 5) continue;
        std::string place = std::to_string(x) + " " + std::to_string(y);
        if (std::string(what) == "press") {
            counts[b].presses += n;
            counts[b].lastPress = place;
        } else {
            counts[b].releases += n;
            counts[b].lastRelease = place;
        }
    }
    return true;
}

// A press and its release that reach the window together (xdotool sends
// both at once) are both counted, in order, at the place of the click.
TEST_F(WindowTest, EveryPressAndReleaseIsCountedByInterrupt33h) {
    auto client = start({"clicks"}, {{"QUORVAN_SCALE", "1"}});
    ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
    std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
    ASSERT_TRUE(w);
    const std::string id = std::to_string(w->id), root = std::to_string(server_->root());
    struct Case {
        const char* name;
        std::vector<std::string> xdotool;
        unsigned button;  // as interrupt 33h numbers it
        unsigned clicks;
        int x, y;
    };
    const Case cases[] = {
        // The window gets the focus and a click at once: the click counts
        // too, whether or not it comes in the same batch as the focus.
        {"click as the focus comes", {"windowfocus", root, "windowfocus", id, "click", "1"}, 0, 1, 110, 40},
        {"click", {"click", "1"}, 0, 1, 100, 50},
        {"three clicks 100 ms apart", {"click", "--repeat", "3", "1"}, 0, 3, 200, 60},
        {"three clicks at once", {"click", "--repeat", "3", "--delay", "0", "1"}, 0, 3, 300, 70},
        {"mousedown and mouseup in one call", {"mousedown", "1", "mouseup", "1"}, 0, 1, 400, 80},
        {"right click", {"click", "3"}, 1, 1, 500, 90},
        {"middle click", {"click", "2"}, 2, 1, 639, 479},
    };
    std::map<unsigned, ButtonCounts> counts;
    std::map<unsigned, unsigned> expected;
    std::vector<std::string> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xdotool({"mousemove", "--window", id, std::to_string(c.x), std::to_string(c.y)});
        xdotool(c.xdotool);
        expected[c.button] += c.clicks;
        ASSERT_TRUE(awaitCounts(*client, c.button, expected[c.button], expected[c.button], counts, seen))
            << counts[c.button].presses << " presses, " << counts[c.button].releases << " releases";
        const std::string place = std::to_string(c.x) + " " + std::to_string(c.y);
        EXPECT_EQ(counts[c.button].lastPress, place);
        EXPECT_EQ(counts[c.button].lastRelease, place);
    }
    client->closeInput();
    EXPECT_EQ(client->wait(kPatience), 0) << client->errors();
    // Nothing counted twice: whatever came after the last case's lines.
    for (std::optional<std::string> line; (line = client->readLine(0ms));) seen.push_back(*line);
    std::map<unsigned, ButtonCounts> all;
    for (const std::string& line : seen) {
        char what[16] = {};
        unsigned b = 0, n = 0;
        if (std::sscanf(line.c_str(), "%15s %u %u", what, &b, &n) == 3) {
            (std::string(what) == "press" ? all[b].presses : all[b].releases) += n;
        }
    }
    for (const auto& [button, clicks] : expected) {
        EXPECT_EQ(all[button].presses, clicks) << "button " << button;
        EXPECT_EQ(all[button].releases, clicks) << "button " << button;
    }
}

// A program that ends on a fatal message, and any program with
// QUORVAN_HOLD=1, leaves its last picture in the window until its user
// dismisses it with a key, a click or the close button (or the window is
// lost).
TEST_F(WindowTest, TheLastPictureStaysUntilAKeyAClickOrTheClose) {
    enum class Dismiss { Key, Click, Close, Destroy };
    // The exit code of the fatal error, as it is without a window: holding
    // the picture changes nothing of how the program ends.
    int kFatalExit = -2;
    {
        LiveChild headless({QUORVAN_WINDOW_CLIENT, "end", "fatal"},
                           withLeakSuppressions({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QUORVAN_DISPLAY", ""}}));
        headless.closeInput();
        std::optional<int> code = headless.wait(kPatience);
        ASSERT_TRUE(code);
        ASSERT_NE(headless.output().find("Error loading font! File not found!"), std::string::npos) << headless.output();
        kFatalExit = *code;
    }
    struct Case {
        const char* name;
        const char* end;   // how the client ends
        const char* hold;  // QUORVAN_HOLD
        const char* title; // of the last picture
        Dismiss dismiss;
        int exitCode;
    };
    const Case cases[] = {
        {"a fatal error, a key", "fatal", "", "QUORVAN - 03h", Dismiss::Key, kFatalExit},
        {"a fatal error, a click", "fatal", "", "QUORVAN - 03h", Dismiss::Click, kFatalExit},
        {"a fatal error, the close", "fatal", "", "QUORVAN - 03h", Dismiss::Close, kFatalExit},
        {"QUORVAN_HOLD=1, a key", "return", "1", "QUORVAN - 101h", Dismiss::Key, 0},
        {"QUORVAN_HOLD=1, the close", "return", "1", "QUORVAN - 101h", Dismiss::Close, 0},
        {"QUORVAN_HOLD=1, destroyed from outside", "return", "1", "QUORVAN - 101h", Dismiss::Destroy, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = start({"end", c.end}, {{"QUORVAN_SCALE", "1"}, {"QUORVAN_HOLD", c.hold}});
        ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
        ASSERT_TRUE(server_->findWindow("QUORVAN - 101h", kPatienceMs));
        client->writeLine("end");
        std::optional<XWindowPlace> w = server_->findWindow(c.title, kPatienceMs);
        ASSERT_TRUE(w) << client->errors();
        // The program has ended; its window stays.
        EXPECT_EQ(client->wait(1s), std::nullopt) << client->errors();
        ASSERT_TRUE(server_->findWindow(c.title, 0));
        const std::string id = std::to_string(w->id);
        switch (c.dismiss) {
            case Dismiss::Key:
                xdotool({"windowfocus", "--sync", id});
                xdotool({"key", "space"});
                break;
            case Dismiss::Click:
                xdotool({"mousemove", "--window", id, "10", "10"});
                xdotool({"click", "1"});
                break;
            case Dismiss::Close:
                server_->requestClose(w->id);
                break;
            case Dismiss::Destroy:
                xdotool({"windowclose", id});
                break;
        }
        EXPECT_EQ(client->wait(kPatience), c.exitCode) << client->errors();
        if (std::string(c.end) == "fatal") {
            EXPECT_NE(client->output().find("Error loading font! File not found!"), std::string::npos);
        }
    }
}

TEST_F(WindowTest, CtrlBreakEndsTheProgramAtItsNextConsoleOutput) {
    for (const char* keys : {"ctrl+Pause", "ctrl+Break"}) {
        SCOPED_TRACE(keys);
        // The break ends the program, so each key name needs a client of its own.
        auto client = start({"break"}, {{"QUORVAN_SCALE", "1"}});
        ASSERT_EQ(client->readLine(kPatience), "ready") << client->errors();
        std::optional<XWindowPlace> w = server_->findWindow("QUORVAN - 101h", kPatienceMs);
        ASSERT_TRUE(w);
        xdotool({"windowfocus", "--sync", std::to_string(w->id)});
        xdotool({"key", keys});
        // Without the break the client would carry on after LOADFONT and return 0, so 255 tells
        // the two endings apart.
        EXPECT_EQ(client->wait(kPatience), 255) << client->errors();
        // The first piece of the font's message, then the break.
        EXPECT_NE(client->output().find("\aQUORVAN: ^C\r\n"), std::string::npos) << client->output();
    }
}

TEST_F(WindowTest, ADrawingLoopThatNeverWaitsStillShowsFrames) {
    auto client = start({"draw", "120"}, {{"QUORVAN_SCALE", "1"}});
    // 120 frames of 200 bars make 24,000 bars, with a retrace wait after each thousand. The limit
    // is twice the usual patience because the client has real work to do.
    EXPECT_EQ(client->wait(60s), 0) << client->errors();
    EXPECT_EQ(client->errors(), "");
}

TEST_F(WindowTest, WithoutADisplayTheWindowSettingRunsHeadlessWithOneLine) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
    };
    const Case cases[] = {
        {"no display variable", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}},
        {"a display nobody serves", {{"DISPLAY", ":977"}, {"WAYLAND_DISPLAY", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> env = c.env;
        // The settings scenario does not open the window itself, so this variable alone asks for
        // one. Exit code 0 then shows that drawing and waiting for three retraces work without it.
        env["QUORVAN_DISPLAY"] = "window";
        std::vector<std::string> argv{QUORVAN_WINDOW_CLIENT, "settings"};
        LiveChild client(argv, withLeakSuppressions(env));
        EXPECT_EQ(client.wait(kPatience), 0);
        // Counting line ends holds the client to a single message: a second warning from a library
        // would fail the test too.
        EXPECT_EQ(std::count(client.errors().begin(), client.errors().end(), '\n'), 1) << client.errors();
        EXPECT_NE(client.errors().find("QUORVAN: no window"), std::string::npos) << client.errors();
    }
}

}  // namespace
}  // namespace quorvan::testing
