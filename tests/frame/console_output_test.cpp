// Every console output and exit code of the library, seen from a real child
// process: the bytes on standard output and the exit status.
#include <gtest/gtest.h>

#include <regex>

#include "frame/fatal_error.h"
#include "frame/runtime.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/child_process.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using testing::ChildResult;
using testing::runInChild;
using testing::runProgram;

// Checks what the library leaves behind when it ends a program, and how it reads its start-up
// settings. Tests that need settings go through probe, which starts a separate program with a
// chosen environment and reads its report from standard error. Tests that need a special machine
// run a lambda in a child process whose console is echoed, so that console bytes and exit status
// can be compared. Where the machine must still be examined after a fatal error, the test stays in
// this process and the program's end arrives as a ProgramEnded exception.
const std::string kNoVbe = "\aQUORVAN error: VESA BIOS Extention (VBE) not supported!\r\n";

// In the child the library runs on a machine that echoes its console to
// standard output and really ends the process.
void startEchoingMachine(emulated::MachineConfig config = {}) {
    // Set here whatever the caller's configuration says: without the echo, the comparisons of
    // r.output would have no console bytes to look at.
    config.echoConsoleToStdout = true;
    restartLibrary(std::make_unique<emulated::EmulatedPc>(config));
}

ChildResult probe(const std::string& scenario, const std::map<std::string, std::string>& env) {
    // Each scenario starts with all four settings empty, which reads as the default (an empty
    // QUORVAN_VBE reports 0200 below); the caller's values then replace single entries.
    std::map<std::string, std::string> all = {
        {"QUORVAN_VBE", ""}, {"QUORVAN_BIOS_MODE", ""}, {"QUORVAN_VRAM_MB", ""}, {"QUORVAN_HEAP_LIMIT", ""}};
    for (const auto& [k, v] : env) all[k] = v;
    return runProgram({QUORVAN_PROBE_PATH, scenario}, all);
}

TEST(ConsoleOutput, MissingVbeEndsTheProgramWithItsMessage) {
    ChildResult r = probe("vbever", {{"QUORVAN_VBE", "none"}});
    EXPECT_EQ(r.output, kNoVbe);
    EXPECT_EQ(r.exitCode, 1);
}

TEST(ConsoleOutput, VbeVersionsAreReported) {
    struct Case {
        const char* setting;
        const char* version;
    };
    // The major version is in the high byte and the minor in the low one, so "1.2" is reported as
    // 0102. The empty setting gives 2.0.
    for (const Case& c : {Case{"1.2", "0102"}, Case{"2.0", "0200"}, Case{"3.0", "0300"}, Case{"", "0200"}}) {
        ChildResult r = probe("vbever", {{"QUORVAN_VBE", c.setting}});
        // 42 is the status of a scenario that ran to its end; when the library ends the program,
        // the status is 1, 203 or 255 in these tests.
        EXPECT_EQ(r.exitCode, 42) << c.setting;
        EXPECT_EQ(r.output, "") << c.setting;
        EXPECT_EQ(r.errors, std::string("version ") + c.version + "\n") << c.setting;
    }
}

TEST(ConsoleOutput, FatalErrorCodes) {
    struct Case {
        uint8_t code;
        std::string output;
    };
    // Codes 1 and 2 have a text, code 3 has only the line end, and 9 and 0 print the bare prefix
    // without a line end. The exit code is 1 for them all.
    const Case cases[] = {
        {1, "\aQUORVAN: Error loading font! File not found!\r\n"},
        {2, "\aQUORVAN: Error! Too many fonts!\r\n"},
        {3, "\aQUORVAN: \r\n"},
        {9, "\aQUORVAN: "},
        {0, "\aQUORVAN: "},
    };
    for (const Case& c : cases) {
        ChildResult r = runInChild([&] {
            emulated::MachineConfig config;
            config.biosMode = 0x13;  // start in graphics; the library goes to text at load
            startEchoingMachine(config);
            SETVESAMODE(0x4101);
            FATALERROR(c.code);
        });
        // The cast matters: a uint8_t would be streamed as a character, not as a number.
        EXPECT_EQ(r.output, c.output) << "code " << int(c.code);
        EXPECT_EQ(r.exitCode, 1) << "code " << int(c.code);
    }
}

TEST(ConsoleOutput, FatalErrorLeavesTextModeShowingTheMessage) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETVESAMODE(0x4101);
    // The exception leaves the machine in place, so its display, text cells and cursor can be read
    // afterwards.
    EXPECT_THROW(FATALERROR(1), testing::ProgramEnded);
    QV_DISPLAY_STATE d{};
    qv_machine_display(&d);
    EXPECT_EQ(d.graphics, 0);
    EXPECT_EQ(d.bios_mode, 3);
    std::string line;
    for (int column = 0; column < 80; ++column) {
        uint8_t ch = 0;
        qv_machine_text_cell(0, column, &ch, nullptr);
        line += static_cast<char>(ch);
    }
    // The message is 44 characters long and starts in column 0: the bell that precedes it on the
    // console takes no cell.
    EXPECT_EQ(line.substr(0, 44), "QUORVAN: Error loading font! File not found!");
    int row = -1, column = -1;
    qv_machine_text_cursor(&row, &column);
    // The carriage return and line feed after the message put the cursor at the start of the
    // second row.
    EXPECT_EQ(row, 1);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(testing::consoleText(pc), "\aQUORVAN: Error loading font! File not found!\r\n");
}

TEST(ConsoleOutput, PendingBreakActsAtTheNextConsoleOutput) {
    ChildResult fatal = runInChild([] {
        startEchoingMachine();
        qv_machine_push_key(0x1E61);
        qv_machine_press_ctrl_break();
        FATALERROR(1);
    });
    // The break is noticed after a piece of output, not before it: the prefix is already out, then
    // ^C follows and the error text never appears. The missing-VBE message below comes out whole
    // before its ^C.
    EXPECT_EQ(fatal.output, "\aQUORVAN: ^C\r\n");
    EXPECT_EQ(fatal.exitCode, 255);

    ChildResult noVbe = probe("break-vbever", {{"QUORVAN_VBE", "none"}});
    EXPECT_EQ(noVbe.output, kNoVbe + "^C\r\n");
    EXPECT_EQ(noVbe.exitCode, 255);

    // Without a console output the break has no effect.
    ChildResult quiet = probe("break-vbever", {});
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet.exitCode, 42);
}

TEST(ConsoleOutput, BreakEmptiesTheKeyboardBuffer) {
    testing::startMachine();
    qv_machine_push_key(0x1E61);
    qv_machine_press_ctrl_break();
    // Pressing Ctrl-Break alone leaves the waiting key where it is; the buffer is emptied only
    // when the write acts on the break.
    EXPECT_FALSE(qv_machine_keyboard_empty());
    EXPECT_THROW(runtime::write("x"), testing::ProgramEnded);
    EXPECT_TRUE(qv_machine_keyboard_empty());
}

TEST(ConsoleOutput, HeapExhaustionIsRunTimeError203) {
    ChildResult r = runInChild([] {
        emulated::MachineConfig config;
        config.heapLimited = true;
        config.heapLimit = 1000;
        startEchoingMachine(config);
        // The first 600 bytes fit into the limit of 1000. At most 400 are left, so the second
        // request must fail.
        EXPECT_NE(runtime::heapAllocate(600, nullptr), nullptr);
        runtime::heapAllocate(600, reinterpret_cast<const void*>(&GETVBEVER));
    });
    // Only the form of the address is checked, four hexadecimal digits on either side of the
    // colon.
    EXPECT_TRUE(std::regex_match(r.output, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
        << r.output;
    EXPECT_EQ(r.exitCode, 203);
}

TEST(ConsoleOutput, PowerOnModeFromTheEnvironment) {
    struct Case {
        const char* setting;
        const char* mode;
    };
    // 0x13 and 19 are the same graphics mode, and the library has gone to text mode 3 by the time
    // the probe asks. The text modes 7 and 2 are kept.
    for (const Case& c : {Case{"0x13", "0003"}, Case{"7", "0007"}, Case{"19", "0003"}, Case{"2", "0002"}}) {
        ChildResult r = probe("getmode", {{"QUORVAN_BIOS_MODE", c.setting}});
        EXPECT_EQ(r.errors, std::string("mode ") + c.mode + "\n") << c.setting;
    }
    ChildResult noVbe = probe("getmode", {{"QUORVAN_BIOS_MODE", "7"}, {"QUORVAN_VBE", "none"}});
    EXPECT_EQ(noVbe.errors, "mode 0007\n");
}

TEST(ConsoleOutput, InvalidSettingsGetOneLineAndTheDefault) {
    struct Case {
        const char* variable;
        const char* value;
        const char* accepted;
    };
    // A minus sign is something else strtoull takes: it would turn -5 into a huge unsigned number
    // instead of refusing it.
    const Case cases[] = {
        {"QUORVAN_VBE", "4.0", "none, 1.2, 2.0 or 3.0"},
        {"QUORVAN_BIOS_MODE", "0x12", "0x13"},
        {"QUORVAN_BIOS_MODE", "three", "0x13"},
        {"QUORVAN_VRAM_MB", "0", "1 to 256"},
        {"QUORVAN_VRAM_MB", "12abc", "1 to 256"},
        {"QUORVAN_HEAP_LIMIT", "-5", "bytes"},
        // strtoull skips white space; the settings do not.
        {"QUORVAN_VRAM_MB", " 2", "1 to 256"},
        {"QUORVAN_VRAM_MB", "\t2", "1 to 256"},
        {"QUORVAN_HEAP_LIMIT", "\t5", "bytes"},
        {"QUORVAN_HEAP_LIMIT", "0x\t5", "bytes"},
        {"QUORVAN_BIOS_MODE", "\v7", "0x13"},
    };
    for (const Case& c : cases) {
        ChildResult r = probe("config", {{c.variable, c.value}});
        // Takes the first line with its newline. With no newline at all, npos + 1 wraps to 0, the
        // line is empty and the two searches below fail.
        std::string first = r.errors.substr(0, r.errors.find('\n') + 1);
        EXPECT_NE(first.find(c.variable), std::string::npos) << first;
        EXPECT_NE(first.find(c.accepted), std::string::npos) << first;
        // What follows the first line must be exactly the report of the defaults, so a second
        // complaint would fail here too.
        EXPECT_EQ(r.errors.substr(first.size()), "vbe 0200 mode 3 vram 8 heap 0 0\n") << c.variable;
    }
    ChildResult good = probe("config", {{"QUORVAN_VBE", "3.0"}, {"QUORVAN_BIOS_MODE", "0x7"},
                                        {"QUORVAN_VRAM_MB", "2"}, {"QUORVAN_HEAP_LIMIT", "0x1000"}});
    // Hexadecimal is accepted: 0x1000 is reported as 4096, and the 1 before it says that a limit
    // is in force.
    EXPECT_EQ(good.errors, "vbe 0300 mode 7 vram 2 heap 1 4096\n");
}

}  // namespace
}  // namespace quorvan

namespace quorvan {
namespace {

// Before any console byte there is nothing to copy: the count is 0 and the
// buffer keeps its bytes (the copy once started from a null vector).
TEST(ConsoleOutput, NothingToCopyBeforeTheFirstByte) {
    testing::startMachine();
    uint8_t buffer[4] = {7, 7, 7, 7};
    EXPECT_EQ(qv_machine_console_output(buffer, sizeof buffer), 0u);
    // The sevens are there to show an unwanted write, since a count of 0 alone would not reveal
    // one.
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(qv_machine_console_output(nullptr, 0), 0u);
}

}  // namespace
}  // namespace quorvan
