// Hint lines on standard error for mistakes that the entry points pass over
// in silence, and the line that names the file of a fatal font error: seen
// from real child processes, each mistake made twice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "quorvan.h"
#include "support/child_process.h"
#include "support/test_machine.h"
#include "text/font_image.h"

namespace quorvan::testing {
namespace {

// Provokes mistakes in child processes and compares the lines that reach standard error. The Hints
// tests share one table, mistakes(): runWithHints starts a machine under a chosen QUORVAN_HINTS
// and runs entries of the table, and countOf tells how often a hint was given. A separate child
// for each run keeps the hints already given in one run from affecting the next. The FontFatalLine
// tests use an echoing machine instead, so that the console message and the line on standard error
// can be checked side by side.
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Runs `body` in a child on a fresh machine, with QUORVAN_HINTS as given
// (null: not set).
ChildResult runWithHints(const char* hints, const std::function<void()>& body) {
    return runInChild([&] {
        // Set before the machine starts, and inside the child, so the setting is in place for the
        // whole run and the test process keeps its own environment.
        if (hints) setenv("QUORVAN_HINTS", hints, 1); else unsetenv("QUORVAN_HINTS");
        startMachine();
        body();
    });
}

// Mode 101h with its frame buffer mapped, as a correct program does it.
void mapScreen() {
    // 4101h is mode 101h with bit 14 set, which asks VBE for the linear frame buffer. The mode has
    // to be set before GETMODEINFO, and CREATEVSEG has to come before any drawing; otherwise these
    // steps would cause hints of their own.
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
}

// The action must be repeatable, as tests run it two or three times in one process, and the quoted
// part must be found only once in the output.
struct Mistake {
    const char* name;
    const char* says;  // a part of the hint line
    std::function<void()> once;
};

std::vector<uint8_t> squareSprite(int16_t side) {
    // The block is two 16-bit side lengths followed by one byte per pixel, so a side of 16 takes 4
    // + 256 = 260 bytes. The fill also covers the header, which the two copies then overwrite.
    std::vector<uint8_t> block(4 + side * side, 7);
    std::memcpy(block.data(), &side, 2);
    std::memcpy(block.data() + 2, &side, 2);
    return block;
}

const std::vector<Mistake>& mistakes() {
    static const std::vector<Mistake> all = {
        {"drawing before a frame buffer is mapped", "covers no memory", [] { BAR(0, 0, 10, 10); }},
        {"a mode the firmware refuses", "SETVESAMODE(41FFh): the firmware refuses", [] { SETVESAMODE(0x41FF); }},
        {"mode information of a mode that is not set", "GETMODEINFO(0103h) describes a mode that is not set",
         [] {
             SETVESAMODE(0x4101);
             GETMODEINFO(0x103);
         }},
        {"mode information of mode 13h", "GETMODEINFO(0013h) reports 0 bytes per line",
         [] {
             SETMODE(0x13);
             GETMODEINFO(0x13);
         }},
        {"a cursor larger than its save area", "more than its save area holds",
         [] {
             // Static, so the block outlives the calls that are given its address. A side of 32 is
             // too large for the save area, while the side of 16 in NoneForACorrectProgram gives
             // no hint.
             static const std::vector<uint8_t> sprite = squareSprite(32);
             mapScreen();
             SETCURSOR(0, 0, sprite.data());
             SHOWCURS();
             HIDECURS();
         }},
    };
    return all;
}

TEST(Hints, EachMistakeGetsOneLineOnce) {
    for (const Mistake& m : mistakes()) {
        ChildResult r = runWithHints(nullptr, [&] {
            m.once();
            m.once();
        });
        // 42 shows that the body ran to its end: a mistake earns a hint but does not stop the
        // program.
        EXPECT_EQ(r.exitCode, 42) << m.name;
        EXPECT_EQ(r.output, "") << m.name;
        EXPECT_EQ(countOf(r.errors, "QUORVAN hint: "), 1u) << m.name << ":\n" << r.errors;
        EXPECT_EQ(countOf(r.errors, m.says), 1u) << m.name << ":\n" << r.errors;
        // Counting newlines as well catches any other line that lacks the hint prefix.
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << m.name << ":\n" << r.errors;
    }
}

TEST(Hints, NoneWithHintsOff) {
    for (const Mistake& m : mistakes()) {
        ChildResult r = runWithHints("0", [&] { m.once(); });
        EXPECT_EQ(r.exitCode, 42) << m.name;
        EXPECT_EQ(r.errors, "") << m.name;
    }
}

TEST(Hints, AnInvalidSettingGetsOneLineAndKeepsHintsOn) {
    ChildResult r = runWithHints("off", [] { SETVESAMODE(0x41FF); });
    // The complaint about the setting comes first, then the hint, which shows that the default is
    // on. In AX = 014Fh, 4Fh means that the VBE function is supported and 01h that the call
    // failed.
    EXPECT_EQ(r.errors,
              "QUORVAN: QUORVAN_HINTS=\"off\" is not valid; it accepts 0 or 1. Using the default.\n"
              "QUORVAN hint: SETVESAMODE(41FFh): the firmware refuses this mode (AX = 014Fh); the screen stays as "
              "it was.\n");
}

TEST(Hints, AllMistakesTogetherGiveOneLineEach) {
    ChildResult r = runWithHints("1", [] {
        for (int round = 0; round < 3; ++round) {
            // Three rounds over five entries make 15 calls but only five lines. The BAR entry
            // stands first in the table, so it runs before mapScreen has mapped anything in this
            // child.
            for (const Mistake& m : mistakes()) m.once();
        }
    });
    EXPECT_EQ(countOf(r.errors, "QUORVAN hint: "), mistakes().size()) << r.errors;
}

TEST(Hints, NoneForACorrectProgram) {
    ChildResult r = runWithHints(nullptr, [] {
        static const std::vector<uint8_t> cursor = squareSprite(16);
        GETVBEVER();
        mapScreen();
        BAR(0, 0, 639, 479);
        SETCURSOR(0, 0, cursor.data());
        SHOWCURS();
        MOVECURS(100, 100);
        HIDECURS();
        SETVESAMODE(0x4103);
        // The mode number may carry bit 14 or not: mapScreen asks for 101h after setting 4101h,
        // here 4103h is used both times, and neither gives a hint.
        GETMODEINFO(0x4103);
        SETMODE(3);
    });
    EXPECT_EQ(r.exitCode, 42);
    EXPECT_EQ(r.errors, "");
}

// The console keeps its message exactly; standard error names the file.
TEST(FontFatalLine, NamesTheFileAndWhetherItWasCut) {
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    // A name of 56 characters for a font that exists: the first 53 name no file.
    std::string longName = dir.path() + "/";
    // Pads the name to 56 characters: a folder of 10 characters with its slash gets 42 letters and
    // the 4 of ".qvf". The folder may take at most 52. The first 53 characters then end at the
    // dot.
    longName += std::string(56 - longName.size() - 4, 'f') + ".qvf";
    ASSERT_EQ(longName.size(), 56u);
    dir.write(longName.substr(dir.path().size() + 1), font.bytes());
    const std::string missing = dir.path() + "/missing.qvf";
    struct Case {
        const char* name;
        std::string file;
        int32_t position;
        std::string line;
    };
    // The zero byte is added through a std::string of its own because a C literal would end there.
    // Zero bytes and quotation marks appear in the line as \x00 and \x22.
    const Case cases[] = {
        {"missing", missing, 0,
         "QUORVAN: LOADFONT(\"" + missing + "\", 0): the file cannot be opened, or not positioned at that byte.\n"},
        {"cut", longName, 240,
         "QUORVAN: LOADFONT(\"" + longName + "\", 240): the file \"" + longName.substr(0, 53) +
             "\" cannot be opened, or not positioned at that byte; the name was cut to its first 53 of 56 "
             "characters.\n"},
        {"a zero byte", "a" + std::string(1, '\0') + "\"b", 0,
         "QUORVAN: LOADFONT(\"a\\x00\\x22b\", 0): the file cannot be opened, or not positioned at that byte.\n"},
    };
    for (const Case& c : cases) {
        ChildResult r = runInChild([&] {
            emulated::MachineConfig config;
            config.echoConsoleToStdout = true;
            restartLibrary(std::make_unique<emulated::EmulatedPc>(config));
            std::vector<uint8_t> name = pstr(c.file);
            LOADFONT(name.data(), c.position);
        });
        EXPECT_EQ(r.exitCode, 1) << c.name;
        // The console text is the same for all three cases; the details go to standard error only.
        EXPECT_EQ(r.output, "\aQUORVAN: Error loading font! File not found!\r\n") << c.name;
        EXPECT_EQ(r.errors, c.line) << c.name;
    }
}

TEST(FontFatalLine, NamesTheFileWhenAllSlotsAreTaken) {
    TempDir dir;
    FontImage font("F", 8, 2, 4);
    const std::string path = dir.write("font", font.bytes());
    ChildResult r = runInChild([&] {
        emulated::MachineConfig config;
        config.echoConsoleToStdout = true;
        restartLibrary(std::make_unique<emulated::EmulatedPc>(config));
        // Fills all ten slots. The file does exist, so the full table is the reason for the
        // failure.
        for (int i = 0; i < 10; ++i) REGISTERFONT(font.data());
        std::vector<uint8_t> name = pstr(path);
        LOADFONT(name.data(), 0);
    });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output, "\aQUORVAN: Error! Too many fonts!\r\n");
    EXPECT_EQ(r.errors, "QUORVAN: LOADFONT(\"" + path + "\", 0): all 10 font slots are taken (fonts are never removed).\n");
}

}  // namespace
}  // namespace quorvan::testing
