// QUORVAN_SCREENSHOT and QUORVAN_RECORD through real child processes: a
// normal end, every fatal path and Ctrl-Break leave the right final picture
// and a complete file; unwritable paths get one line at start-up and leave
// nothing; a long recording keeps memory flat.
#include <gtest/gtest.h>

#include <ostream>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/emulated/pixel_formats.h"
#include "present/capture_files.h"
#include "present/capture_host.h"
#include "present/capture_scenarios.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

// Counts newlines, so text after the last newline does not count as a line.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

std::vector<std::string> without(std::vector<std::string> names, const std::string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}

// A font image of 224 glyphs of 32 bytes, for the heap path.
void writeFontFile(const std::string& path) {
    // 240 bytes and 224 * 32 glyph bytes make 7408, more than three times kHeapLimit, so the whole
    // image cannot fit in the limited heap. The glyphs stay zero and therefore blank.
    std::vector<uint8_t> font(240 + 224 * 32, 0);
    font[0] = 4;
    std::memcpy(&font[1], "Heap", 4);
    font[12] = 16;
    font[13] = 8;
    font[15] = 32;
    writeFileContents(path, font);
}

// One row drives both halves of a test: runHere() turns the flags into a machine configuration,
// environmentFor() into variables for the child. The two must stay in step, or the child would be
// compared with the pictures of a differently configured machine.
struct Ending {
    const char* name;       // the scenario
    int exitCode;
    bool noVbe = false;
    bool heapLimit = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Ending;
// without it a failure would print the struct's bytes.
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {"text-end", 0},
    {"graphics-end", 0},
    {"font-missing", 1},
    {"too-many-fonts", 1},
    {"no-vbe", 1, true},
    {"heap", 203, false, true},
    {"ctrl-break", 255},
};

constexpr uint32_t kHeapLimit = 2048;

// Names all four variables even where a run does not use them, so that a value set in the shell
// that runs the tests cannot decide the outcome. Each test then overwrites the one it is about.
std::map<std::string, std::string> environmentFor(const Ending& e) {
    std::map<std::string, std::string> env{{"QUORVAN_SCREENSHOT", ""}, {"QUORVAN_RECORD", ""},
                                           {"QUORVAN_VBE", e.noVbe ? "none" : ""},
                                           {"QUORVAN_HEAP_LIMIT", e.heapLimit ? std::to_string(kHeapLimit) : ""}};
    return env;
}

// The scenario's argument: a font file that exists for the heap path, one
// that does not for the others.
std::string argumentFor(const Ending& e, const ScratchFolder& folder) {
    // The path lies in the caller's folder and is handed both to the run in this process and to
    // the child, so that folder must live until the child has ended.
    if (!e.heapLimit) return folder.path("no-such-font.qvf");
    writeFontFile(folder.path("heap.qvf"));
    return folder.path("heap.qvf");
}

// The pictures of the same run in this process: every one handed over.
std::deque<Moment> runHere(const Ending& e, const std::string& argument, const ScratchFolder& folder,
                           int& exitCode) {
    emulated::MachineConfig config = quietConfig();
    if (e.noVbe) config.vbeVersion = 0;
    if (e.heapLimit) {
        config.heapLimited = true;
        config.heapLimit = kHeapLimit;
    }
    // Ignores every frame, as the tests need only the moments that the host collects. It is
    // declared before the host, which gets a reference to it, and so outlives it.
    struct Nothing final : present::Presenter {
        void frame(const emulated::Snapshot&) override {}
    } nothing;
    CaptureHost host(folder.path(), config);
    host.present(nothing);
    exitCode = 0;
    try {
        capture_run(e.name, argument.c_str());
        // finish() is reached only when the scenario returns. A path that throws ProgramEnded
        // skips it, and the exception's code replaces the 0 set above; in both cases the moments
        // collected so far are returned.
        host.finish();
    } catch (const ProgramEnded& end) {
        exitCode = end.exitCode;
    }
    return host.moments();
}

ChildResult runChild(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
    std::vector<std::string> argv{CAPTURE_PROBE_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, env);
}

// Whether `a` and `b` (pixels of `bytes` bytes) differ at most inside one
// 9 x 16 character cell: the text cursor blinks with the retrace clock, and
// the child and this process reach their end at different moments.
bool differAtMostUnderTheCursor(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, uint32_t width,
                                uint32_t height, unsigned bytes) {
    if (a.size() != b.size() || a.size() != size_t{width} * height * bytes) return false;
    bool any = false;
    uint32_t cellX = 0, cellY = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = (size_t{y} * width + x) * bytes;
            if (std::equal(&a[i], &a[i] + bytes, &b[i])) continue;
            if (!any) any = true, cellX = x / 9, cellY = y / 16;
            if (x / 9 != cellX || y / 16 != cellY) return false;
        }
    }
    return true;
}

// The PNG shows the snapshot: indexed pixels and palette in the 256-colour
// modes, colours in text mode.
void expectPngShows(const std::string& path, const emulated::Snapshot& expected, const std::string& name) {
    const PngFile png = readPngFile(path);
    ASSERT_TRUE(png.ok) << path << ": " << png.error;
    ASSERT_EQ(png.width, expected.width) << name;
    ASSERT_EQ(png.height, expected.height) << name;
    if (expected.kind == emulated::DisplayKind::Text) {
        ASSERT_EQ(png.colorType, PNG_COLOR_TYPE_RGB) << name;
        std::vector<uint8_t> rgb(expected.indices.size() * 3);
        emulated::indicesToRgb24(expected.indices.data(), expected.indices.size(), expected.palette, rgb.data());
        EXPECT_TRUE(differAtMostUnderTheCursor(png.pixels, rgb, png.width, png.height, 3))
            << name << ": the text screen differs";
    } else {
        ASSERT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE) << name;
        ASSERT_EQ(png.palette.size(), 256u) << name;
        EXPECT_TRUE(std::equal(png.palette.begin(), png.palette.end(), expected.palette.begin())) << name;
        EXPECT_TRUE(samePicture(name, png.pixels, expected.indices, png.width, png.height, expected.palette));
    }
}

// The GIF's last frame shows the snapshot.
void expectGifEndsWith(const GifFile& gif, const emulated::Snapshot& expected, const std::string& name) {
    ASSERT_FALSE(gif.frames.empty()) << name;
    const GifFrame& last = gif.frames.back();
    const std::vector<uint8_t> shown = cropCanvas(last.canvas, gif.width, expected.width, expected.height);
    EXPECT_TRUE(last.colours == expected.palette) << name;
    if (expected.kind == emulated::DisplayKind::Text &&
        differAtMostUnderTheCursor(shown, expected.indices, expected.width, expected.height, 1)) {
        return;
    }
    EXPECT_TRUE(samePicture(name, shown, expected.indices, expected.width, expected.height, expected.palette));
}

class CaptureEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(CaptureEnding, TheScreenshotShowsTheFinalPicture) {
    const Ending& e = GetParam();
    ScratchFolder folder;
    const std::string argument = argumentFor(e, folder);
    int expectedExit = -1;
    // The run in this process supplies the expected picture. Its exit code is checked first: had
    // the scenario ended differently here, its last moment would be no measure for the child.
    const std::deque<Moment> moments = runHere(e, argument, folder, expectedExit);
    ASSERT_EQ(expectedExit, e.exitCode);

    // The output gets a folder of its own, apart from the heap path's font file, so that names()
    // can be held to exactly one file.
    ScratchFolder out;
    std::map<std::string, std::string> env = environmentFor(e);
    env["QUORVAN_SCREENSHOT"] = out.path("shot.png");
    const ChildResult child = runChild({e.name, argument}, env);
    EXPECT_EQ(child.exitCode, e.exitCode) << child.errors;
    EXPECT_EQ(out.names(), std::vector<std::string>{"shot.png"});  // and nothing partial
    expectPngShows(out.path("shot.png"), moments.back().picture, std::string("CaptureEnding-") + e.name);
}

// By default the recording ends with the last graphics picture (a program
// that shows only text keeps its text); with the text kept, with the final
// picture, whatever the way the program ends.
TEST_P(CaptureEnding, TheRecordingIsCompleteAndEndsWithTheFinalPicture) {
    const Ending& e = GetParam();
    ScratchFolder folder;
    const std::string argument = argumentFor(e, folder);
    int expectedExit = -1;
    const std::deque<Moment> moments = runHere(e, argument, folder, expectedExit);
    auto graphics = [](const Moment& m) { return m.picture.kind != emulated::DisplayKind::Text; };
    const auto lastGraphics = std::find_if(moments.rbegin(), moments.rend(), graphics);
    const emulated::Snapshot& lastShown = lastGraphics != moments.rend() ? lastGraphics->picture : moments.back().picture;

    for (const char* text : {"", "keep"}) {
        SCOPED_TRACE(std::string("QUORVAN_RECORD_TEXT=") + text);
        ScratchFolder out;
        std::map<std::string, std::string> env = environmentFor(e);
        env["QUORVAN_RECORD"] = out.path("run.gif");
        env["QUORVAN_RECORD_TEXT"] = text;
        const ChildResult child = runChild({e.name, argument}, env);
        EXPECT_EQ(child.exitCode, e.exitCode) << child.errors;
        EXPECT_EQ(out.names(), std::vector<std::string>{"run.gif"});
        const GifFile gif = readGifFile(out.path("run.gif"));
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_GE(gif.width, 640u);  // 720 where the text screen shows
        EXPECT_GE(gif.height, 400u);
        EXPECT_TRUE(gif.loops);
        // The colour cycle of the scene: eight retraces, each a frame, and
        // the text screen before it when kept.
        if (std::strcmp(e.name, "no-vbe") != 0) {
            EXPECT_GE(gif.frames.size(), *text ? 9u : 8u);
        }
        expectGifEndsWith(gif, *text ? moments.back().picture : lastShown,
                          std::string("CaptureEndingGif-") + e.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, CaptureEnding, ::testing::ValuesIn(kEndings),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             std::string name = info.param.name;
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "text-end" becomes "text_end".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(Capture, AFolderKeepsThePictureOfEveryStage) {
    const Ending e{"text-end", 0};
    ScratchFolder folder;
    int exitCode = -1;
    const std::deque<Moment> moments = runHere(e, "", folder, exitCode);
    std::vector<const Moment*> stages;
    for (const Moment& m : moments) {
        // Retraces are passed over; the moments of other kinds must match the numbered files one
        // for one. The pointers stay valid because moments is const and outlives them.
        if (m.kind != Moment::Retrace) stages.push_back(&m);
    }
    ASSERT_EQ(stages.size(), 3u);  // text before the graphics, the graphics, text at the end

    ScratchFolder out;
    std::map<std::string, std::string> env = environmentFor(e);
    // The slash at the end is what asks for a folder of numbered pictures; without it the path
    // names a single file.
    env["QUORVAN_SCREENSHOT"] = out.path("stages/");  // made by the library
    const ChildResult child = runChild({e.name}, env);
    EXPECT_EQ(child.exitCode, 0) << child.errors;
    ASSERT_EQ(out.names(), std::vector<std::string>{"stages"});
    const std::vector<std::string> files = {"0001.png", "0002.png", "0003.png"};
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(out.path("stages"))) {
        found.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order. The zero-padded names sort into the order of the
    // stages, so stages[0] is compared with 0001.png.
    std::sort(found.begin(), found.end());
    ASSERT_EQ(found, files);
    for (size_t i = 0; i < files.size(); ++i) {
        expectPngShows(out.path("stages/" + files[i]), stages[i]->picture, "CaptureStage" + std::to_string(i + 1));
    }
}

struct Unwritable {
    const char* variable;
    const char* path;   // inside a fresh folder
    const char* says;   // in the one line
};

void PrintTo(const Unwritable& u, std::ostream* os) { *os << u.variable << "=" << u.path; }

class CaptureUnwritable : public ::testing::TestWithParam<Unwritable> {};

TEST_P(CaptureUnwritable, OneLineAtStartAndNothingLeft) {
    const Unwritable& u = GetParam();
    ScratchFolder out;
    const std::string path = out.path(u.path);
    // This case needs a folder that already exists, given without the final slash: it cannot be
    // written as a file, and it does not ask for numbered pictures either.
    if (std::string(u.path) == "folder") std::filesystem::create_directory(path);
    std::map<std::string, std::string> env = environmentFor(Ending{"text-end", 0});
    env[u.variable] = path;
    const ChildResult child = runChild({"text-end"}, env);
    EXPECT_EQ(child.exitCode, 0) << child.errors;  // the program itself runs on
    EXPECT_EQ(lineCount(child.errors), 1u) << child.errors;
    EXPECT_NE(child.errors.find(path), std::string::npos) << child.errors;
    EXPECT_NE(child.errors.find(u.says), std::string::npos) << child.errors;
    // The folder made by the test itself is left out of the list; anything else, even an empty
    // folder named "missing", fails.
    EXPECT_TRUE(without(out.names(), "folder").empty()) << child.errors;
}

// "missing/deeper/" marks the limit of making folders: the library makes "stages/" inside a folder
// that exists, but must refuse a path whose parent is missing.
INSTANTIATE_TEST_SUITE_P(
    Paths, CaptureUnwritable,
    ::testing::Values(Unwritable{"QUORVAN_SCREENSHOT", "missing/shot.png", "QUORVAN_SCREENSHOT"},
                      Unwritable{"QUORVAN_SCREENSHOT", "missing/deeper/", "QUORVAN_SCREENSHOT"},
                      Unwritable{"QUORVAN_SCREENSHOT", "folder", "end the name with /"},
                      Unwritable{"QUORVAN_RECORD", "missing/run.gif", "cannot record"}),
    [](const ::testing::TestParamInfo<Unwritable>& info) { return "case" + std::to_string(info.index); });

// The scenario reports its own steps on the error stream. a.gif must be there once its recording
// is closed, while b.gif must appear only at the program's end, so an unfinished recording is
// never seen under its final name.
TEST(Capture, TheRecordingCallsCloseOpenAndRefuse) {
    ScratchFolder out;
    std::map<std::string, std::string> env = environmentFor(Ending{"text-end", 0});
    const ChildResult child = runChild({"record-api", out.path()}, env);
    EXPECT_EQ(child.exitCode, 0) << child.errors;
    EXPECT_NE(child.errors.find("a.gif exists after closing"), std::string::npos) << child.errors;
    EXPECT_NE(child.errors.find("refused path gives 0"), std::string::npos) << child.errors;
    EXPECT_NE(child.errors.find("cannot record to"), std::string::npos) << child.errors;
    EXPECT_NE(child.errors.find("b.gif is missing before the end"), std::string::npos) << child.errors;
    EXPECT_EQ(out.names(), (std::vector<std::string>{"a.gif", "b.gif"}));
    for (const char* name : {"a.gif", "b.gif"}) {
        const GifFile gif = readGifFile(out.path(name));
        EXPECT_TRUE(gif.ok) << name << ": " << gif.error;
        EXPECT_FALSE(gif.frames.empty()) << name;
    }
}

TEST(Capture, TenMinutesOfRecordingKeepMemoryFlat) {
    ScratchFolder out;
    std::map<std::string, std::string> env = environmentFor(Ending{"text-end", 0});
    env["QUORVAN_RECORD"] = out.path("long.gif");
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers hold freed memory back and keep histories of their own,
    // so resident memory says nothing there; the recording is still checked.
    const long frames = 3000;
    const bool measure = false;
#else
    const long frames = 10 * 60 * 60;  // ten minutes at 60 Hz
    const bool measure = true;
#endif
    const ChildResult child = runChild({"long", std::to_string(frames)}, env);
    ASSERT_EQ(child.exitCode, 0) << child.errors;
    const size_t early = child.errors.find("rss-early "), late = child.errors.find("rss-late ");
    ASSERT_NE(early, std::string::npos) << child.errors;
    ASSERT_NE(late, std::string::npos) << child.errors;
    // "rss-early " has ten characters and "rss-late " nine, so each offset lands just behind its
    // label; stol then stops at the first character that is not a digit.
    const long earlyKib = std::stol(child.errors.substr(early + 10));
    const long lateKib = std::stol(child.errors.substr(late + 9));
    if (measure) {
        // Spread over 36000 frames, 2048 KiB is about 58 bytes a frame, so a recorder that kept
        // its frames in memory until the end would soon break the bound.
        EXPECT_LT(lateKib - earlyKib, 2048) << "resident memory grew from " << earlyKib << " KiB to " << lateKib << " KiB";
    }
    const GifFile gif = readGifFile(out.path("long.gif"), false);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_GE(gif.frames.size(), static_cast<size_t>(frames));
}

TEST(Capture, AProgramThatNeverWaitsIsRecordedAtRealRetraces) {
    ScratchFolder out;
    std::map<std::string, std::string> env = environmentFor(Ending{"text-end", 0});
    env["QUORVAN_RECORD"] = out.path("busy.gif");
    const ChildResult child = runChild({"busy"}, env);
    ASSERT_EQ(child.exitCode, 0) << child.errors;
    const GifFile gif = readGifFile(out.path("busy.gif"));
    ASSERT_TRUE(gif.ok) << gif.error;
    // Twelve real retraces of drawing pass; the host's ticker shows most.
    EXPECT_GE(gif.frames.size(), 4u);
}

}  // namespace
}  // namespace quorvan::testing
