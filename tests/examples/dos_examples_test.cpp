// The DOS programs of examples/dos, unchanged, built with qvcc: 32-bit, as
// their compilers had them (in the x86-64 build through the i386 build's
// libraries, when that build is there), and where they allow it 64-bit; run
// headless, the pictures at their mode changes equal the goldens
// (tests/examples/golden/dos/). The games among them are played by the
// key script beside their goldens (NAME.keys, given as QUORVAN_KEYS), keys
// at the program's own ticks, so each run ends on the same picture. Sources with inline assembly are refused
// with the headers' message. pkg-config quorvan-dos, quorvan::dos and the
// installed qvcc build them too.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qvfont/scratch_dir.h"
#include "support/child_process.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

struct Example {
    const char* name;
    std::vector<int> shots;  // QUORVAN_SCREENSHOT=dir/ pictures with goldens
    bool runs64;             // also right when built 64-bit
};

// vbe_near and vbe_flat keep 32-bit pointers in unsigned longs and in
// selector offsets, as their compilers allowed: 32-bit only.
const Example kExamples[] = {
    {"vbe_near", {2, 3}, false},  // the game's last frame on the linear frame buffer, then the banked picture
    {"vbe_flat", {1, 2}, false},  // its console text, then the game's last frame
    {"mode13", {2}, true},        // the game's last frame
    {"timer_keys", {2}, true},  // its last frame, paced by its timer handler
};

std::vector<std::string> sanitizerFlags() {
#ifdef QUORVAN_SANITIZED
    return {"-fsanitize=address,undefined"};
#else
    return {};
#endif
}

ChildResult qvcc(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QVCC_PATH);
    for (const std::string& flag : sanitizerFlags()) arguments.push_back(flag);
    return runProgram(arguments, {});
}

// The qvcc option for 32-bit and whether this build can give it.
bool canBuild32(std::string& why) {
    if (sizeof(void*) == 4) return true;
    if (!std::filesystem::exists(QVCC_OTHER_BUILD_DIR "/src/libquorvan.so") ||
        !std::filesystem::exists(QVCC_OTHER_BUILD_DIR "/dos/libquorvan-dos.a")) {
        why = "no i386 build at " QVCC_OTHER_BUILD_DIR " (cmake --preset i386 && cmake --build --preset i386)";
        return false;
    }
#ifdef QUORVAN_SANITIZED
    why = "the i386 build is not sanitized";
    return false;
#endif
    return true;
}

// The example's key script, empty when it has none.
std::string keyScript(const Example& e) {
    std::ifstream file(QUORVAN_SOURCE_DIR "/tests/examples/golden/dos/" + std::string(e.name) + ".keys");
    std::string keys;
    std::getline(file, keys);
    return keys;
}

void runAndCompare(const std::string& program, const Example& e, const std::string& label) {
    ScratchDir shots;
    const ChildResult r = runProgram({program}, {{"QUORVAN_DISPLAY", "headless"},
                                                 {"QUORVAN_SCREENSHOT", shots.file("") + "/"},
                                                 {"QUORVAN_KEYS", keyScript(e)}});
    ASSERT_EQ(r.exitCode, 0) << program << ": " << r.errors;
    for (int shot : e.shots) {
        char file[16];
        std::snprintf(file, sizeof file, "%04d.png", shot);
        const std::string golden = std::string(e.name) + "-" + std::to_string(shot);
        EXPECT_EQ(compareWithGoldenFile(shots.file(file), QUORVAN_SOURCE_DIR "/tests/examples/golden/dos/" + golden + ".png",
                                        QUORVAN_BINARY_DIR "/test-failures/dos-examples", label + "-" + golden),
                  "");
    }
}

TEST(DosExamples, BuiltThirtyTwoBitWithQvccTheyDrawTheirGoldens) {
    std::string why;
    if (!canBuild32(why)) GTEST_SKIP() << why;
    ScratchDir dir;
    for (const Example& e : kExamples) {
        SCOPED_TRACE(e.name);
        const std::string program = dir.file(e.name);
        const ChildResult built = qvcc({"-Wall", "-Werror", QUORVAN_SOURCE_DIR "/examples/dos/" + std::string(e.name) + ".c", "-o", program});
        ASSERT_EQ(built.exitCode, 0) << built.output << built.errors;
        runAndCompare(program, e, "32");
    }
}

// The README shows the same pictures (scripts/pictures).
TEST(DosExamples, DocumentationPicturesAreTheGoldenOnes) {
    for (const Example& e : kExamples) {
        for (int shot : e.shots) {
            const std::string name = std::string(e.name) + "-" + std::to_string(shot);
            EXPECT_EQ(compareWithGoldenFile(QUORVAN_SOURCE_DIR "/docs/pictures/dos-" + name + ".png",
                                            QUORVAN_SOURCE_DIR "/tests/examples/golden/dos/" + name + ".png",
                                            QUORVAN_BINARY_DIR "/test-failures/docs", "dos-" + name),
                      "")
                << "scripts/pictures makes them afresh";
        }
    }
}

TEST(DosExamples, BuiltSixtyFourBitWhereTheyAllowIt) {
    ScratchDir dir;
    for (const Example& e : kExamples) {
        if (!e.runs64) continue;
        SCOPED_TRACE(e.name);
        const std::string program = dir.file(e.name);
        if (sizeof(void*) == 4) GTEST_SKIP() << "the 32-bit build's qvcc builds 32-bit";
        const ChildResult built = qvcc({"-m64", QUORVAN_SOURCE_DIR "/examples/dos/" + std::string(e.name) + ".c", "-o", program});
        ASSERT_EQ(built.exitCode, 0) << built.output << built.errors;
        runAndCompare(program, e, "64");
    }
}

TEST(DosExamples, InlineAssemblyIsRefusedWithTheReason) {
    ScratchDir dir;
    struct Case {
        const char* source;
        const char* construct;
    };
    const Case cases[] = {{"asm_statement.c", ""}, {"gnu_asm.c", "__asm__"}, {"block_asm.c", ""}, {"pragma_aux.c", "#pragma aux"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ChildResult r = qvcc({"-m64", QUORVAN_SOURCE_DIR "/tests/examples/dos_refused/" + std::string(c.source), "-o", dir.file("refused")});
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.errors.find("inline assembly cannot run on the emulated PC"), std::string::npos) << r.errors;
        EXPECT_NE(r.errors.find(c.construct), std::string::npos) << r.errors;
        EXPECT_FALSE(std::filesystem::exists(dir.file("refused")));
    }
}

// sh -c `script`, its output on failure.
ChildResult shell(const std::string& script) { return runProgram({"/bin/sh", "-c", script}, {}); }

TEST(DosExamples, BuildThroughPkgConfigAndTheCmakeTarget) {
#ifdef QUORVAN_SANITIZED
    GTEST_SKIP() << "a sanitized library needs sanitized clients";
#endif
    ScratchDir dir;
    const std::string prefix = dir.file("prefix"), build = dir.file("build"), project = dir.file("project");
    ChildResult r = shell("'" CMAKE_COMMAND_PATH "' --install '" QUORVAN_BINARY_DIR "' --prefix '" + prefix + "' >/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const Example& e = kExamples[2];  // mode13: right at either word size
    // pkg-config quorvan-dos.
    const std::string libdir = QUORVAN_INSTALL_LIBDIR;
    const std::string flags = "PKG_CONFIG_PATH='" + prefix + "/" + libdir + "/pkgconfig' pkg-config";
    r = shell("'" CMAKE_C_COMPILER_PATH "' '" QUORVAN_SOURCE_DIR "/examples/dos/mode13.c' -o '" + dir.file("pc-mode13") + "' $(" +
              flags + " --cflags quorvan-dos) $(" + flags + " --libs quorvan-dos) -Wl,-rpath,'" + prefix + "/" + libdir + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    runAndCompare(dir.file("pc-mode13"), e, "pkg-config");
    // find_package(quorvan) and quorvan::dos.
    std::filesystem::create_directories(project);
    {
        std::ofstream lists(project + "/CMakeLists.txt");
        lists << "cmake_minimum_required(VERSION 3.25)\nproject(dos_client C)\nfind_package(quorvan REQUIRED)\n"
                 "add_executable(mode13 " QUORVAN_SOURCE_DIR "/examples/dos/mode13.c)\n"
                 "target_link_libraries(mode13 PRIVATE quorvan::dos)\n";
    }
    r = shell("'" CMAKE_COMMAND_PATH "' -S '" + project + "' -B '" + build + "' -G Ninja -DCMAKE_C_COMPILER='" CMAKE_C_COMPILER_PATH
              "' -DCMAKE_PREFIX_PATH='" + prefix + "' >/dev/null && '" CMAKE_COMMAND_PATH "' --build '" + build + "' >/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    runAndCompare(build + "/mode13", e, "cmake");
    // The installed qvcc finds the installed headers and libraries.
    r = runProgram({prefix + "/bin/qvcc", sizeof(void*) == 4 ? "-m32" : "-m64", QUORVAN_SOURCE_DIR "/examples/dos/mode13.c", "-o",
                    dir.file("installed-mode13")},
                   {});
    ASSERT_EQ(r.exitCode, 0) << r.output << r.errors;
    runAndCompare(dir.file("installed-mode13"), e, "installed-qvcc");
}

}  // namespace
}  // namespace quorvan::testing
