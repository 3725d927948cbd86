// Every writer of files (the screenshot, the recording, qvimage and qvfont)
// through real child processes: what lies at the target's name or at the
// name a careless writer would use for its temporary file is never touched,
// a target that is not a regular file is refused in one line, names of 251
// and 255 characters work, two programs writing one file each write a whole
// one, permissions are those a plain open would give, and a full disk says
// so.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/emulated/scanout.h"
#include "present/capture_files.h"
#include "present/png_writer.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

// Counts newline characters, not pieces of text: "a\nb" gives 1, and a message without its final
// newline gives 0. A test that expects exactly 1 therefore also requires the line to be ended.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

std::string textOf(const std::string& path) {
    const std::vector<uint8_t> bytes = fileContents(path);
    return {bytes.begin(), bytes.end()};
}

void writeText(const std::string& path, const std::string& text) {
    writeFileContents(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// The size test comes first because std::equal is given only the start of `bytes` and would read
// past the end of a shorter file. The cast matters where char is signed: '\x89' would be -119
// there and never equal the byte 137.
bool startsWith(const std::vector<uint8_t>& bytes, const std::string& magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin(),
                                                      [](char m, uint8_t b) { return static_cast<uint8_t>(m) == b; });
}

// The inputs the tools need, made once per test.
struct Inputs {
    // The steps build on each other: the palette is taken from the picture, and the block is
    // imported from the picture with that palette. Without QVIMAGE_PATH `palette` and `block` stay
    // empty, which is enough because the writers that read them are compiled under the same
    // condition.
    explicit Inputs(const ScratchFolder& folder) {
        picture = folder.path("in.png");
        // Colours that do not compress, so that the tools' PNG outgrows
        // any buffer before it ends.
        emulated::Picture p;
        p.width = 256;
        p.height = 64;
        uint32_t seed = 1;
        for (int i = 0; i < 256 * 64 * 3; ++i) {
            // The fixed seed gives the same bytes in every run, and unsigned arithmetic wraps
            // without undefined behaviour. The top byte is used because the low bits of such a
            // generator repeat after short periods. The first step gives 1103527590, whose top
            // byte is 65.
            seed = seed * 1103515245u + 12345u;
            p.rgb.push_back(static_cast<uint8_t>(seed >> 24));
        }
        std::string error;
        EXPECT_TRUE(present::writePng(picture, p, error)) << error;
#ifdef QVIMAGE_PATH
        palette = folder.path("in.pal");
        block = folder.path("in.bin");
        EXPECT_EQ(runProgram({QVIMAGE_PATH, "palette", picture, "-o", palette}, {}).exitCode, 0);
        EXPECT_EQ(runProgram({QVIMAGE_PATH, "import", picture, "--palette", palette, "-o", block}, {}).exitCode, 0);
#endif
    }
    std::string picture, palette, block;
    std::string fontSource = QUORVAN_SOURCE_DIR "/fonts/quorvan-sans-8x16.txt";
};

// A program that writes one file to `target`.
struct Writer {
    // Becomes part of the test names, so it must be unique in the list and hold only letters,
    // digits and underscores.
    const char* name;
    bool library;  // the library goes on after a refusal (exit code 0); a tool ends with 1
    std::function<std::vector<std::string>(const std::string& target, const Inputs&)> command;
    std::function<std::map<std::string, std::string>(const std::string& target)> environment;
    std::function<bool(const std::vector<uint8_t>&)> complete;  // the file's bytes are a whole file
};

// GoogleTest finds this overload through the namespace of Writer and prints the name in place of
// the raw bytes of the struct.
void PrintTo(const Writer& w, std::ostream* os) { *os << w.name; }

// The common base of the writers' environments. The two library writers replace one entry each, so
// that a run asks for a screenshot or a recording but not both; the tools take it as it stands.
std::map<std::string, std::string> plainEnvironment() {
    return {{"QUORVAN_SCREENSHOT", ""}, {"QUORVAN_RECORD", ""}, {"QUORVAN_DISPLAY", ""}};
}

// Built on the first call and shared by the three parameterised suites. It holds two writers at
// least and five when both tool paths are defined, so a new entry here is run against every
// hazard, the permissions test and the full disk.
const std::vector<Writer>& writers() {
    static const std::vector<Writer> all = [] {
        std::vector<Writer> w;
        // Ignores the target, because the library learns it from the environment. The "noise"
        // scenario gives a picture that hardly compresses, so a good deal of data has to reach the
        // file.
        auto probe = [](const std::string&, const Inputs&) {
            return std::vector<std::string>{CAPTURE_PROBE_PATH, "noise"};
        };
        w.push_back({"screenshot", true, probe,
                     [](const std::string& target) {
                         auto env = plainEnvironment();
                         env["QUORVAN_SCREENSHOT"] = target;
                         return env;
                     },
                     [](const std::vector<uint8_t>& b) { return startsWith(b, "\x89PNG\r\n\x1a\n") && b.size() > 100; }});
        // A GIF ends with the trailer byte 0x3B, so a recording cut short is normally caught by
        // its last byte. The signature test must stay first: it fails for an empty file, for which
        // back() would be undefined.
        w.push_back({"recording", true, probe,
                     [](const std::string& target) {
                         auto env = plainEnvironment();
                         env["QUORVAN_RECORD"] = target;
                         return env;
                     },
                     [](const std::vector<uint8_t>& b) { return startsWith(b, "GIF89a") && b.back() == 0x3B; }});
#ifdef QVIMAGE_PATH
        w.push_back({"qvimage_palette", false,
                     [](const std::string& target, const Inputs& in) {
                         return std::vector<std::string>{QVIMAGE_PATH, "palette", in.picture, "-o", target};
                     },
                     [](const std::string&) { return plainEnvironment(); },
                     [](const std::vector<uint8_t>& b) { return b.size() == 768; }});
        w.push_back({"qvimage_export", false,
                     [](const std::string& target, const Inputs& in) {
                         return std::vector<std::string>{QVIMAGE_PATH, "export", in.block, "--palette", in.palette,
                                                         "-o", target};
                     },
                     [](const std::string&) { return plainEnvironment(); },
                     [](const std::vector<uint8_t>& b) { return startsWith(b, "\x89PNG\r\n\x1a\n") && b.size() > 100; }});
#endif
#ifdef QVFONT_PATH
        w.push_back({"qvfont", false,
                     [](const std::string& target, const Inputs& in) {
                         return std::vector<std::string>{QVFONT_PATH, "convert", in.fontSource, "-o", target};
                     },
                     [](const std::string&) { return plainEnvironment(); },
                     [](const std::vector<uint8_t>& b) { return b.size() > 240 + 224; }});
#endif
        return w;
    }();
    return all;
}

// Hands the target to both functions, though each writer uses it in one only: the library writers
// in the environment, the tools on the command line. The tests need not know which.
ChildResult run(const Writer& w, const std::string& target, const Inputs& in) {
    return runProgram(w.command(target, in), w.environment(target));
}

// What lies in the folder before the writer runs, and what must still be
// there, unchanged, afterwards.
struct Hazard {
    const char* name;
    // Prepares the folder; returns the target.
    std::function<std::string(const ScratchFolder&)> prepare;
    const char* refusal;  // a word of the one line; null when the file is written
    // Called after the writer ends, whether the file was written or refused. It gets the target as
    // well as the folder because `prepare` may return a path outside the folder.
    std::function<void(const ScratchFolder&, const std::string& target)> unchanged;
};

void PrintTo(const Hazard& h, std::ostream* os) { *os << h.name; }

// Compares the text stored in the link without following it, so the link may point to something
// missing. A path that is absent or no link gives false, not an exception.
bool isLink(const std::string& path, const std::string& to) {
    std::error_code ec;
    return std::filesystem::is_symlink(path, ec) && std::filesystem::read_symlink(path, ec).string() == to;
}

// Uses lstat, so a link is reported as a link and not as what it points to; an expected S_IFREG
// thus also rules out a link. A missing path gives 0, which equals none of the types compared
// with.
mode_t typeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// A null `refusal` sends a row down the written branch of the test; otherwise its text must occur
// in the error line. The last two rows build names of 247 + 4 = 251 and 251 + 4 = 255 characters.
// 255 is the usual limit for a name on Linux, so a temporary name made by appending ".partial" to
// either would be too long.
const Hazard kHazards[] = {
    {"nothing_there", [](const ScratchFolder& f) { return f.path("f"); }, nullptr,
     [](const ScratchFolder&, const std::string&) {}},
    {"a_file_of_the_old_temporary_name",
     [](const ScratchFolder& f) {
         writeText(f.path("f.partial"), "the user's own");
         return f.path("f");
     },
     nullptr,
     [](const ScratchFolder& f, const std::string&) { EXPECT_EQ(textOf(f.path("f.partial")), "the user's own"); }},
    {"a_link_at_the_old_temporary_name",
     [](const ScratchFolder& f) {
         writeText(f.path("victim"), "victim");
         // Opening this name for writing would follow the link and overwrite the victim, while
         // creating a file over it would replace the link. The check afterwards looks at both.
         std::filesystem::create_symlink(f.path("victim"), f.path("f.partial"));
         return f.path("f");
     },
     nullptr,
     [](const ScratchFolder& f, const std::string&) {
         EXPECT_EQ(textOf(f.path("victim")), "victim");
         EXPECT_TRUE(isLink(f.path("f.partial"), f.path("victim")));
     }},
    {"a_link_to_a_file",
     [](const ScratchFolder& f) {
         writeText(f.path("victim"), "victim");
         std::filesystem::create_symlink(f.path("victim"), f.path("f"));
         return f.path("f");
     },
     "symbolic link",
     [](const ScratchFolder& f, const std::string& target) {
         // Two different mistakes are told apart: writing through the link changes the victim, and
         // renaming a new file onto the target leaves the victim alone but destroys the link.
         EXPECT_EQ(textOf(f.path("victim")), "victim");
         EXPECT_TRUE(isLink(target, f.path("victim")));
     }},
    {"a_link_to_standard_output",
     [](const ScratchFolder& f) {
         std::filesystem::create_symlink("/dev/stdout", f.path("f"));
         return f.path("f");
     },
     "symbolic link", [](const ScratchFolder&, const std::string& target) { EXPECT_TRUE(isLink(target, "/dev/stdout")); }},
    {"a_named_pipe",
     [](const ScratchFolder& f) {
         // EXPECT and not ASSERT, because the ASSERT macros return without a value and this lambda
         // has to return a string.
         EXPECT_EQ(::mkfifo(f.path("f").c_str(), 0666), 0);
         return f.path("f");
     },
     "named pipe", [](const ScratchFolder&, const std::string& target) { EXPECT_EQ(typeOf(target), S_IFIFO); }},
    {"a_device",
     [](const ScratchFolder& f) {
         // The null device, made here where that is allowed; the system's
         // own otherwise.
         if (::mknod(f.path("f").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) return f.path("f");
         // The target then lies outside the scratch folder, which stays empty, so the later
         // comparison of names expects an empty folder.
         return std::string("/dev/null");
     },
     "device", [](const ScratchFolder&, const std::string& target) { EXPECT_EQ(typeOf(target), S_IFCHR); }},
    {"a_folder",
     [](const ScratchFolder& f) {
         std::filesystem::create_directory(f.path("f"));
         return f.path("f");
     },
     "folder", [](const ScratchFolder&, const std::string& target) { EXPECT_EQ(typeOf(target), S_IFDIR); }},
    {"a_name_of_251_characters", [](const ScratchFolder& f) { return f.path(std::string(247, 'n') + ".out"); },
     nullptr, [](const ScratchFolder&, const std::string&) {}},
    {"a_name_of_255_characters", [](const ScratchFolder& f) { return f.path(std::string(251, 'n') + ".out"); },
     nullptr, [](const ScratchFolder&, const std::string&) {}},
};

// Runs each writer against each hazard, as Writers/FileSafety. The plain TEST of the same suite
// name further down does not use this fixture.
class FileSafety : public ::testing::TestWithParam<std::tuple<Writer, Hazard>> {};

TEST_P(FileSafety, TheTargetIsWrittenWholeOrRefusedAndNothingElseIsTouched) {
    const auto& [writer, hazard] = GetParam();
    // The inputs get a folder of their own, so that the names in `out` are only those the hazard
    // and the writer put there.
    ScratchFolder inputsFolder;
    const Inputs inputs(inputsFolder);
    ScratchFolder out;
    const std::string target = hazard.prepare(out);
    // Taken after `prepare`, so that the hazard's own files count as expected.
    const std::vector<std::string> before = out.names();

    // A reader on the pipe, so that a writer that opened it would not wait
    // for one.
    const int reader = typeOf(target) == S_IFIFO ? ::open(target.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const ChildResult child = run(writer, target, inputs);
    // Closed only after the child has ended, since the reader must be there while the writer runs.
    // O_NONBLOCK let the open return although nobody had the pipe open for writing.
    if (reader >= 0) ::close(reader);

    hazard.unchanged(out, target);
    if (!hazard.refusal) {
        EXPECT_EQ(child.exitCode, 0) << child.errors;
        EXPECT_TRUE(child.errors.empty()) << child.errors;
        EXPECT_EQ(typeOf(target), S_IFREG);
        EXPECT_TRUE(writer.complete(fileContents(target))) << target;
        // The expected names are the earlier ones plus the target. With {"f.partial"} before, "f"
        // is appended and sorting gives {"f", "f.partial"}, the order in which names() lists them.
        std::vector<std::string> expected = before;
        const std::string name = std::filesystem::path(target).filename().string();
        if (std::find(expected.begin(), expected.end(), name) == expected.end()) expected.push_back(name);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(out.names(), expected) << "no temporary file is left";
        return;
    }
    EXPECT_EQ(child.exitCode, writer.library ? 0 : 1) << child.errors;
    EXPECT_EQ(lineCount(child.errors), 1u) << child.errors;
    EXPECT_NE(child.errors.find(target), std::string::npos) << child.errors;
    EXPECT_NE(child.errors.find(hazard.refusal), std::string::npos) << child.errors;
    // `before` includes the hazard itself, so this fails for a removed file as well as for a
    // leftover one.
    EXPECT_EQ(out.names(), before) << "nothing is added";
}

INSTANTIATE_TEST_SUITE_P(Writers, FileSafety, ::testing::Combine(::testing::ValuesIn(writers()), ::testing::ValuesIn(kHazards)),
                         [](const ::testing::TestParamInfo<std::tuple<Writer, Hazard>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class FilePermissions : public ::testing::TestWithParam<Writer> {};

// A new file gets what the umask leaves of 666; a file written over keeps
// the permissions it had, as writing into it would.
TEST_P(FilePermissions, AreThoseAPlainOpenWouldGive) {
    const Writer& writer = GetParam();
    ScratchFolder inputsFolder;
    const Inputs inputs(inputsFolder);
    ScratchFolder out;
    const std::string target = out.path("f");
    // The last "sh" becomes $0, so "$@" starts with the writer's command. The umask is set in the
    // child's shell and leaves the test process alone; exec then makes the writer's exit code the
    // child's.
    std::vector<std::string> argv = {"/bin/sh", "-c", "umask 027 && exec \"$@\"", "sh"};
    const std::vector<std::string> command = writer.command(target, inputs);
    argv.insert(argv.end(), command.begin(), command.end());
    ChildResult child = runProgram(argv, writer.environment(target));
    ASSERT_EQ(child.exitCode, 0) << child.errors;
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // 0666 without the bits of 027 is 0640: the group loses writing and the others lose
    // everything.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // 0604 lets others read, which the umask 027 would take away. A writer that replaced the file
    // without carrying its mode over would leave something else, such as the 0640 of a new file.
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    child = runProgram(argv, writer.environment(target));
    ASSERT_EQ(child.exitCode, 0) << child.errors;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    EXPECT_TRUE(writer.complete(fileContents(target)));
}

INSTANTIATE_TEST_SUITE_P(Writers, FilePermissions, ::testing::ValuesIn(writers()),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

// Two programs record to one file and take a screenshot to another at the
// same time, each starting before the other ends: both end quietly and both
// files are whole (the one renamed last).
TEST(FileSafety, TwoProgramsWritingOneFileEachWriteAWholeOne) {
    ScratchFolder out;
    // The marks and error texts stay out of `out`, whose listing must show the two results alone.
    ScratchFolder marks;
    std::map<std::string, std::string> env = plainEnvironment();
    env["QUORVAN_RECORD"] = out.path("run.gif");
    env["QUORVAN_SCREENSHOT"] = out.path("shot.png");
    // Each copy makes its own mark and draws until it sees the other's, so their runs overlap. The
    // second exit code is saved before `wait`, which overwrites $? with the first one's; the
    // output is thus first, then second. A copy that never meets the other gives 21.
    const ChildResult both = runProgram(
        {"/bin/sh", "-c",
         "\"$1\" meet \"$2\" \"$3\" 2>\"$4\" & first=$!; \"$1\" meet \"$3\" \"$2\" 2>\"$5\"; second=$?; "
         "wait $first; echo \"$? $second\"",
         "sh", CAPTURE_PROBE_PATH, marks.path("a"), marks.path("b"), marks.path("a.errors"), marks.path("b.errors")},
        env);
    EXPECT_EQ(both.output, "0 0\n") << textOf(marks.path("a.errors")) << textOf(marks.path("b.errors"));
    EXPECT_EQ(textOf(marks.path("a.errors")), "");
    EXPECT_EQ(textOf(marks.path("b.errors")), "");
    EXPECT_EQ(out.names(), (std::vector<std::string>{"run.gif", "shot.png"}));
    const GifFile gif = readGifFile(out.path("run.gif"));
    ASSERT_TRUE(gif.ok) << gif.error;
    // Once a copy has seen the other's mark it draws 30 further frames, so even one that sees it
    // on its first pass goes through 31 retraces, each after a change to a row of the picture.
    EXPECT_GE(gif.frames.size(), 30u);
    EXPECT_TRUE(readPngFile(out.path("shot.png")).ok);
}

// A full disk: a small file system of its own, in a mount namespace of the
// child's, filled up before the writer starts.
class FullDisk : public ::testing::TestWithParam<Writer> {};

TEST_P(FullDisk, SaysSoInOneLineAndLeavesNothing) {
    const Writer& writer = GetParam();
    ScratchFolder inputsFolder;
    const Inputs inputs(inputsFolder);
    ScratchFolder disk;
    const std::string target = disk.path("f");
    // The user namespace lets an ordinary user mount the tmpfs, which vanishes with the namespace
    // when the child ends; the script must therefore list the folder itself. dd fills the disk
    // until it fails, with its messages hidden so that only the writer's are counted. The writer's
    // code is saved before the listing replaces $?, and `shift` drops the folder so that "$@" is
    // the command.
    std::vector<std::string> argv = {
        "/usr/bin/unshare", "--user", "--map-root-user", "--mount", "/bin/sh", "-c",
        "d=\"$1\"; shift; mount -t tmpfs -o size=64k tmpfs \"$d\" 2>/dev/null || exit 77; "
        "dd if=/dev/zero of=\"$d/filler\" bs=4096 2>/dev/null; \"$@\"; code=$?; "
        "echo \"left: $(ls -A \"$d\" | tr '\\n' ' ')\"; exit $code",
        "sh", disk.path()};
    const std::vector<std::string> command = writer.command(target, inputs);
    argv.insert(argv.end(), command.begin(), command.end());
    const ChildResult child = runProgram(argv, writer.environment(target));
    // 77 is the script's own code for a mount that failed, and "unshare:" begins the message of
    // unshare itself. Both mean that the system does not allow the set-up, so the test is skipped
    // before any expectation about the writer.
    if (child.exitCode == 77 || child.errors.find("unshare:") != std::string::npos) {
        GTEST_SKIP() << "no mount namespace for a small file system here: " << child.errors;
    }
    EXPECT_EQ(child.exitCode, writer.library ? 0 : 1) << child.errors;
    EXPECT_EQ(lineCount(child.errors), 1u) << child.errors;
    EXPECT_NE(child.errors.find("No space left on device"), std::string::npos) << child.errors;
    // tr turns the newline after each name into a space, hence the space after "filler". A
    // leftover "f" would give "left: f filler " and not match.
    EXPECT_NE(child.output.find("left: filler \n"), std::string::npos) << child.output;
}

INSTANTIATE_TEST_SUITE_P(Writers, FullDisk, ::testing::ValuesIn(writers()),
                         [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvan::testing
