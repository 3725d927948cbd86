// The fatal font conditions: a full table, a font file that cannot be opened
// or positioned, and no heap memory for the glyphs. Exact console bytes and
// exit codes come from real child processes; what the library asked of the
// machine comes from the recording platform.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>

#include "frame/library_state.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"
#include "support/child_process.h"
#include "support/test_machine.h"
#include "text/font_image.h"

namespace quorvan::testing {
namespace {

const std::string kTooMany = "\aQUORVAN: Error! Too many fonts!\r\n";
const std::string kNotFound = "\aQUORVAN: Error loading font! File not found!\r\n";

// Runs `body` in a child on a fresh emulated PC whose console goes to the
// pipe and whose program end really exits.
ChildResult runOnFreshMachine(const std::function<void()>& body, emulated::MachineConfig config = {}) {
    return runInChild([&] {
        config.echoConsoleToStdout = true;
        restartLibrary(std::make_unique<emulated::EmulatedPc>(config));
        body();
    });
}

void loadFont(const std::string& path, int32_t position = 0) {
    std::vector<uint8_t> name = pstr(path);
    LOADFONT(name.data(), position);
}

TEST(FontFatal, EleventhFontEndsTheProgram) {
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    std::string path = dir.write("font", font.bytes());
    struct Case {
        const char* name;
        bool registerTen;  // fill the table from memory instead of files
        bool loadEleventh;
    };
    const Case cases[] = {
        {"ten loaded, eleventh loaded", false, true},
        {"ten loaded, eleventh registered", false, false},
        {"ten registered, eleventh loaded", true, true},
        {"ten registered, eleventh registered", true, false},
    };
    for (const Case& c : cases) {
        ChildResult r = runOnFreshMachine([&] {
            for (int i = 0; i < 10; ++i) c.registerTen ? REGISTERFONT(font.data()) : loadFont(path);
            c.loadEleventh ? loadFont(path) : REGISTERFONT(font.data());
        });
        EXPECT_EQ(r.output, kTooMany) << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name;
    }
}

TEST(FontFatal, FileThatCannotBeOpenedOrPositionedEndsTheProgram) {
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    std::string path = dir.write("font", font.bytes());
    // Opening a pipe for reading waits for a writer, unless the opener asks
    // first what the name is.
    const std::string fifo = dir.path() + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string file;
        int32_t position;
    };
    const Case cases[] = {
        {"missing file", dir.path() + "/missing", 0},
        {"empty name", "", 0},
        {"a directory's missing child", path + "/x", 0},
        {"negative position", path, -1},
        {"most negative position", path, INT32_MIN},
        {"zero byte inside the name", path + std::string(1, '\0') + "x", 0},
        {"a directory", dir.path(), 0},
        {"the root directory", "/", 0},
        {"a device", "/dev/zero", 0},
        {"a pipe with no writer", fifo, 0},
    };
    for (const Case& c : cases) {
        ChildResult r = runOnFreshMachine([&] {
            alarm(20);  // a child that waits on the pipe dies instead of hanging the test
            loadFont(c.file, c.position);
        });
        EXPECT_EQ(r.output, kNotFound) << c.name;
        EXPECT_EQ(r.exitCode, 1) << c.name;
    }
    std::remove(fifo.c_str());
}

TEST(FontFatal, FullTableOpensNoFile) {
    RecordingPlatform& pc = startRecordedMachine();
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    for (int i = 0; i < 10; ++i) REGISTERFONT(font.data());
    std::string path = dir.write("font", font.bytes());
    pc.calls().clear();
    try {
        loadFont(path);
        FAIL() << "LOADFONT returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_TRUE(pc.callsOf("fileOpen").empty());
    EXPECT_TRUE(pc.callsOf("fileSeek").empty());
    EXPECT_EQ(consoleText(machineOf(pc)), kTooMany);
    EXPECT_EQ(state().fontCount, 10);
}

// A machine whose files open but cannot be positioned.
class UnseekableFiles : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    bool fileSeek(int handle, uint32_t position) override {
        RecordingPlatform::fileSeek(handle, position);
        return false;
    }
};

TEST(FontFatal, FailedSeekEndsTheProgramWithoutUsingASlot) {
    UnseekableFiles& pc = startRecordedMachine<UnseekableFiles>();
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    std::string path = dir.write("font", font.bytes());
    EXPECT_THROW(loadFont(path), ProgramEnded);
    EXPECT_EQ(consoleText(machineOf(pc)), kNotFound);
    EXPECT_EQ(state().fontCount, 0);
    EXPECT_TRUE(pc.callsOf("fileRead").empty());
    EXPECT_EQ(pc.callsOf("fileClose").size(), 1u);
}

TEST(FontFatal, NoHeapForTheGlyphsIsRunTimeError203) {
    TempDir dir;
    FontImage font("Big", 16, 16, 64);  // 14,336 bytes of glyphs
    std::string path = dir.write("font", font.bytes());
    emulated::MachineConfig config;
    config.heapLimited = true;
    config.heapLimit = 224 * 64 - 1;
    ChildResult r = runOnFreshMachine([&] { loadFont(path); }, config);
    EXPECT_TRUE(std::regex_match(r.output, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << r.output;
    EXPECT_EQ(r.exitCode, 203);

    config.heapLimit = 224 * 64;  // exactly enough
    r = runOnFreshMachine([&] { loadFont(path); }, config);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.exitCode, 42);
}

TEST(FontFatal, HeapOverflowLeavesTheVideoModeAlone) {
    emulated::MachineConfig config = quietConfig();
    config.heapLimited = true;
    config.heapLimit = 100;
    emulated::EmulatedPc& pc = startMachine(config);
    TempDir dir;
    FontImage font("Big", 8, 8, 16);
    std::string path = dir.write("font", font.bytes());
    SETVESAMODE(0x4101);
    try {
        loadFont(path);
        FAIL() << "LOADFONT returned";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 203);
    }
    EXPECT_EQ(GETMODE() & 0x3FFF, 0x101);
    EXPECT_EQ(consoleText(pc).rfind("Runtime error 203 at ", 0), 0u);
}

// Through the shared library and its environment, as a client sees it.
TEST(FontFatal, ProbeSeesHeapLimitFromTheEnvironment) {
    TempDir dir;
    FontImage font("Big", 16, 16, 64);
    std::string path = dir.write("font", font.bytes());
    ChildResult r = runProgram({QUORVAN_PROBE_PATH, "loadfont", path, "0", "Big"}, {{"QUORVAN_HEAP_LIMIT", "1000"}});
    EXPECT_TRUE(std::regex_match(r.output, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << r.output << r.errors;
    EXPECT_EQ(r.exitCode, 203);

    r = runProgram({QUORVAN_PROBE_PATH, "loadfont", path, "0", "Big"}, {{"QUORVAN_HEAP_LIMIT", ""}});
    EXPECT_EQ(r.exitCode, 42) << r.errors;
    EXPECT_EQ(r.errors, "font 1\n");
}

}  // namespace
}  // namespace quorvan::testing
