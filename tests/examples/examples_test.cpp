// The examples as users get them: built by the project, and built against
// an installed prefix through find_package and through pkg-config; run
// headless, each leaves its picture equal to its golden
// (tests/examples/golden/).
#include <gtest/gtest.h>

#include "qvfont/scratch_dir.h"
#include "support/child_process.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

const char* const kExamples[] = {"plasma", "scroller", "textpage"};

// Runs an example headless into `out` and compares its picture.
void runAndCompare(const std::string& program, const std::string& name, const std::string& out, const std::string& label) {
    const ChildResult r = runProgram({program, "--out", out}, {{"QUORVAN_DISPLAY", ""}, {"QUORVAN_SCREENSHOT", ""}});
    ASSERT_EQ(r.exitCode, 0) << program << ": " << r.errors;
    EXPECT_EQ(r.output, out + "/" + name + ".png\n");
    EXPECT_EQ(compareWithGoldenFile(out + "/" + name + ".png", QUORVAN_SOURCE_DIR "/tests/examples/golden/" + name + ".png",
                                QUORVAN_BINARY_DIR "/test-failures/examples", label + "-" + name),
              "");
}

TEST(Examples, PicturesEqualTheirGoldens) {
    ScratchDir dir;
    for (const char* name : kExamples) runAndCompare(QUORVAN_BINARY_DIR "/examples/" + std::string(name), name, dir.file(""), "build");
}

// The README and the guide show the same pictures (scripts/pictures).
TEST(Examples, DocumentationPicturesAreTheGoldenOnes) {
    for (const char* name : kExamples) {
        const std::string file = std::string(name) + ".png";
        EXPECT_EQ(compareWithGoldenFile(QUORVAN_SOURCE_DIR "/docs/pictures/" + file, QUORVAN_SOURCE_DIR "/tests/examples/golden/" + file,
                                        QUORVAN_BINARY_DIR "/test-failures/docs", name),
                  "")
            << "scripts/pictures makes them afresh";
    }
}

// sh -c `script`, its output on failure.
ChildResult shell(const std::string& script) { return runProgram({"/bin/sh", "-c", script}, {}); }

TEST(Examples, BuildAgainstAnInstalledPrefix) {
#ifdef QUORVAN_SANITIZED
    GTEST_SKIP() << "a sanitized library needs sanitized clients";
#endif
    ScratchDir dir;
    const std::string prefix = dir.file("prefix"), build = dir.file("build"), pc = dir.file("pkg-config");
    ChildResult r = shell("'" CMAKE_COMMAND_PATH "' --install '" QUORVAN_BINARY_DIR "' --prefix '" + prefix + "' >/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.errors;

    // find_package(quorvan), as examples/CMakeLists.txt does on its own.
    r = shell("'" CMAKE_COMMAND_PATH "' -S '" QUORVAN_SOURCE_DIR "/examples' -B '" + build + "' -G Ninja -DCMAKE_C_COMPILER='" CMAKE_C_COMPILER_PATH "' -DCMAKE_PREFIX_PATH='" +
              prefix + "' >/dev/null && '" CMAKE_COMMAND_PATH "' --build '" + build + "' >/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    for (const char* name : kExamples) runAndCompare(build + "/" + name, name, dir.file(""), "find-package");

    // pkg-config, with the fonts folder it names and the library's folder
    // as the run path (the prefix is not one the loader searches).
    const std::string flags = "PKG_CONFIG_PATH='" + prefix + "/" QUORVAN_INSTALL_LIBDIR "/pkgconfig' pkg-config --define-variable=prefix='" + prefix + "'";
    r = shell("mkdir -p '" + pc + "' && cd '" + pc + "' && for e in plasma scroller textpage; do '" CMAKE_C_COMPILER_PATH
              "' '" QUORVAN_SOURCE_DIR "/examples/'$e.c -o $e $(" + flags + " --cflags quorvan) -DQUORVAN_FONT_DIR=\"\\\"$(" +
              flags + " --variable=fontdir quorvan)\\\"\" $(" + flags + " --libs quorvan) -lm -Wl,-rpath,$(" + flags +
              " --variable=libdir quorvan) || exit 1; done");
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    for (const char* name : kExamples) runAndCompare(pc + "/" + name, name, dir.file(""), "pkg-config");
}

}  // namespace
}  // namespace quorvan::testing
