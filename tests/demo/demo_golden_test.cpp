// quorvan-demo as a user runs it: headless, every scene's picture equal to
// its committed golden one (tests/demo/golden/), each picture's path and a
// progress line per scene printed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "qvfont/scratch_dir.h"
#include "support/child_process.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

// Runs the demo program as a child process and checks its exit code, its printed lines and the
// files it leaves behind. The runs go through demo(), write into a ScratchDir and have their
// pictures compared by compareWithGoldenFile, which answers an empty string for a match. The order
// of kScenes matters: position plus one is the number in the file name and in the progress line,
// so "cursor" at index 6 is 7-cursor.png.
const char* const kScenes[] = {"primitives", "sprites", "palette", "cycling", "gradients",
                               "text",       "cursor",  "panning", "modex",   "planar"};

// The demo with the settings of a plain run: headless, no screenshots or
// recordings asked for by the environment.
ChildResult demo(std::vector<std::string> args) {
    // The list is taken by value, so putting the program path in front leaves the caller's list
    // alone; the table of bad arguments passes const ones.
    args.insert(args.begin(), QUORVAN_DEMO_PATH);
    return runProgram(args, {{"QUORVAN_DISPLAY", ""}, {"QUORVAN_SCREENSHOT", ""}, {"QUORVAN_RECORD", ""}, {"QUORVAN_VBE", ""}});
}

TEST(Demo, EveryScenePictureEqualsItsGolden) {
    ScratchDir dir;
    const std::string out = dir.file("pictures");
    // With no --scene the demo draws the whole list, which the loop below relies on.
    const ChildResult r = demo({"--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    EXPECT_EQ(r.errors, "");
    for (size_t i = 0; i < std::size(kScenes); ++i) {
        const std::string file = std::to_string(i + 1) + "-" + kScenes[i] + ".png";
        SCOPED_TRACE(file);
        // For i = 6 this looks for "scene 7 of 10: "; the text after the colon is left open.
        EXPECT_NE(r.output.find("scene " + std::to_string(i + 1) + " of 10: "), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("  " + out + "/" + file + "\n"), std::string::npos) << r.output;
        EXPECT_EQ(compareWithGoldenFile(out + "/" + file, QUORVAN_SOURCE_DIR "/tests/demo/golden/" + file,
                                    QUORVAN_BINARY_DIR "/test-failures/demo", kScenes[i]),
                  "");
    }
    // The elapsed time differs from run to run, so the pattern takes digits and points there. The
    // final newline and $ require the summary to be the last line.
    EXPECT_TRUE(std::regex_search(r.output, std::regex("10 pictures in " + out + " \\([0-9.]+ s\\)\n$"))) << r.output;
}

// The README and the guide show the same pictures (scripts/pictures makes
// both).
TEST(Demo, DocumentationPicturesAreTheGoldenOnes) {
    // No demo runs here: two sets of files in the source tree are compared with each other.
    for (size_t i = 0; i < std::size(kScenes); ++i) {
        const std::string file = std::to_string(i + 1) + "-" + kScenes[i] + ".png";
        EXPECT_EQ(compareWithGoldenFile(QUORVAN_SOURCE_DIR "/docs/pictures/" + file, QUORVAN_SOURCE_DIR "/tests/demo/golden/" + file,
                                        QUORVAN_BINARY_DIR "/test-failures/docs", kScenes[i]),
                  "")
            << "scripts/pictures makes them afresh";
    }
}

TEST(Demo, OneSceneByName) {
    ScratchDir dir;
    const ChildResult r = demo({"--out", dir.file("one"), "--scene", "cursor"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // The scratch directory may hold nothing but the output folder the demo was told to use.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"one"});
    EXPECT_TRUE(std::filesystem::exists(dir.file("one/7-cursor.png")));
    // The golden picture is the one the full run is held to, so a scene must not depend on what
    // earlier scenes left on the screen or in the palette.
    EXPECT_EQ(compareWithGoldenFile(dir.file("one/7-cursor.png"), QUORVAN_SOURCE_DIR "/tests/demo/golden/7-cursor.png",
                                QUORVAN_BINARY_DIR "/test-failures/demo", "cursor-alone"),
              "");
}

// --record: an animated GIF of what the monitor showed, complete at the end.
TEST(Demo, RecordsWhatItShows) {
    ScratchDir dir;
    const std::string gif = dir.file("demo.gif");
    const ChildResult r = demo({"--out", dir.file("out"), "--scene", "primitives", "--record", gif});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.output.find("recording to " + gif + "\n"), std::string::npos) << r.output;
    std::ifstream in(gif, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // ASSERT stops the test on a short file, because back() on an empty string is undefined.
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
    EXPECT_EQ(bytes.back(), ';') << "the GIF's trailer";
}

// Without the converted fonts Quorvan Sans stands in, and the demo says so.
TEST(Demo, MissingConvertedFontsAreNamedAndReplaced) {
    ScratchDir dir;
    std::filesystem::create_directories(dir.file("fonts"));
    // The folder opens and holds one font, so the run meets missing files and not the missing
    // folder that ends with exit code 1.
    std::filesystem::copy_file(QUORVAN_FONT_DIR "/quorvan-sans.qvf", dir.file("fonts/quorvan-sans.qvf"));
    const ChildResult r = demo({"--out", dir.file("out"), "--fonts", dir.file("fonts"), "--scene", "text"});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.output.find("note: " + dir.file("fonts") + "/dejavu-serif-24.qvf is missing; Quorvan Sans stands in for it"),
              std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/6-text.png")));
}

TEST(Demo, BadArgumentsGetOneLineAndTheUsage) {
    // Exit code 2 goes with a command line the demo cannot accept, 1 with a font folder it cannot
    // open.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string firstLine;
    };
    ScratchDir dir;
    const Case cases[] = {
        {{"--frobnicate"}, 2, "quorvan-demo: unknown argument --frobnicate\n"},
        {{"--out"}, 2, "quorvan-demo: missing value after --out\n"},
        {{"--scene", "nothing"}, 2, "quorvan-demo: no scene named nothing\n"},
        {{"--out", dir.file("o"), "--fonts", dir.file("none")}, 1,
         "quorvan-demo: cannot open the font folder " + dir.file("none") + "; pass --fonts DIR\n"},
    };
    for (const Case& c : cases) {
        const ChildResult r = demo(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.firstLine;
        // Cuts the error text after its first newline, so the usage that follows is not compared.
        // Without a newline, npos + 1 wraps to 0 and the empty result fails the comparison.
        EXPECT_EQ(r.errors.substr(0, r.errors.find('\n') + 1), c.firstLine);
    }
}

}  // namespace
}  // namespace quorvan::testing
