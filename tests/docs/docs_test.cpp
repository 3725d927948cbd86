// The README and the guide say what is true: the font files they name lie
// where Debian puts them, every file they link or show exists, and the
// README's first program builds and draws its picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "qvfont/scratch_dir.h"
#include "support/child_process.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

namespace fs = std::filesystem;

// Reads the documents as plain text, picks paths out of them with regular expressions and looks
// for those paths on disk; the last test compiles and runs the README's C code and opens the
// picture it writes. A file that cannot be opened reads as an empty string, which yields no
// matches, so the tests also demand a minimum number of matches.
std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const char* const kDocuments[] = {"README.md", "docs/guide.md", "tools/qvfont/README.md"};

TEST(Docs, FontPathsExistOnDebian) {
    int seen = 0;
    for (const char* document : kDocuments) {
        const std::string text = readText(QUORVAN_SOURCE_DIR "/" + std::string(document));
        // The character class includes the full stop, so a path in the documents must be followed
        // by something else, such as a space or a backtick, or the stop counts as part of the
        // name.
        const std::regex path("/usr/share/[A-Za-z0-9_./-]+");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), path); it != std::sregex_iterator(); ++it, ++seen) {
            EXPECT_TRUE(fs::exists(it->str())) << document << " names " << it->str();
        }
    }
    EXPECT_GE(seen, 3);
}

TEST(Docs, LinkedAndShownFilesExist) {
    for (const char* document : {"README.md", "docs/guide.md"}) {
        // Links are relative to the folder of the document that holds them, so those in the guide
        // resolve from docs.
        const fs::path base = fs::path(QUORVAN_SOURCE_DIR) / fs::path(document).parent_path();
        const std::string text = readText(QUORVAN_SOURCE_DIR "/" + std::string(document));
        // Group 1 ends before a "#", so guide.md#part is looked up as guide.md. It cannot contain
        // a colon or be empty, which leaves out web addresses and links within the page.
        const std::regex link(R"re((?:\]\(|src="|href=")([^)"#:]+)[)"#])re");
        int seen = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it, ++seen) {
            EXPECT_TRUE(fs::exists(base / (*it)[1].str())) << document << " links " << (*it)[1].str();
        }
        EXPECT_GE(seen, 5) << document;
    }
}

TEST(Docs, TheReadmesFirstProgramDrawsItsPicture) {
#ifdef QUORVAN_SANITIZED
    GTEST_SKIP() << "a sanitized library needs sanitized clients";
#endif
    const std::string readme = readText(QUORVAN_SOURCE_DIR "/README.md");
    const size_t start = readme.find("```c\n");
    ASSERT_NE(start, std::string::npos);
    // The opening fence with its "c" and line break is five characters long, so the code runs from
    // start + 5 up to the next fence.
    const size_t end = readme.find("```", start + 5);
    ScratchDir dir;
    {
        // The block closes the stream, so the source is completely written before the compiler
        // reads it.
        std::ofstream(dir.file("first.c")) << readme.substr(start + 5, end - start - 5);
    }
    const std::string library = fs::path(QUORVAN_LIBRARY_PATH).parent_path().string();
    // With -Werror a mere warning in the README's program fails the test. The rpath lets the
    // program find the library when it runs.
    ChildResult r = runProgram({"/bin/sh", "-c",
                                "'" CMAKE_C_COMPILER_PATH "' -Wall -Wextra -Werror -I'" QUORVAN_SOURCE_DIR "/include' '" +
                                    dir.file("first.c") + "' -o '" + dir.file("first") + "' -L'" + library +
                                    "' -lquorvan -Wl,-rpath,'" + library + "'"},
                               {});
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    // It loads its font by name: run it in the fonts folder, picture there.
    fs::create_directories(dir.file("fonts"));
    fs::copy_file(QUORVAN_FONT_DIR "/quorvan-sans.qvf", dir.file("fonts/quorvan-sans.qvf"));
    r = runProgram({"/bin/sh", "-c", "cd '" + dir.file("fonts") + "' && '" + dir.file("first") + "'"}, {{"QUORVAN_DISPLAY", ""}});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPngPicture(dir.file("fonts/hello.png"), picture, error)) << error;
    EXPECT_EQ(picture.width, 640u);
    EXPECT_EQ(picture.height, 480u);
}

}  // namespace
}  // namespace quorvan::testing
