// qvfont reads at most kLargestInput bytes of a file and unpacks at most as
// many from gzip data: an endless input or a gzip bomb ends with one line,
// exit code 1 and no output, in bounded memory.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "qvfont/scratch_dir.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// `size` zero bytes, gzipped: some thousand times smaller.
std::vector<uint8_t> gzippedZeros(size_t size) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<uint8_t> zeros(1 << 20, 0), out, buffer(1 << 16);
    size_t left = size;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const size_t part = std::min(left, zeros.size());
        stream.next_in = zeros.data();
        stream.avail_in = static_cast<uInt>(part);
        left -= part;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream, flush);
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// qvfont with its address space limited where the sanitizers do not need
// theirs: a tool that read everything would fail for memory, not with its
// own line.
ChildResult boundedQvfont(const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/bin/sh", "-c",
#if defined(QUORVAN_SANITIZED) || defined(__SANITIZE_THREAD__)
                                  "exec \"$@\"",
#else
                                  "ulimit -v 1048576 && exec \"$@\"",
#endif
                                  "sh", QVFONT_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv, {});
}

struct Case {
    const char* name;
    std::vector<std::string> args;  // OUT names the output file, BOMB the gzip bomb
    const char* says;
};

TEST(QvfontInputLimits, EndlessAndExplodingInputsEndWithOneLine) {
    ScratchDir dir;
    const size_t bombSize = qvfont::kLargestInput * 2;
    dir.write("bomb.pcf.gz", gzippedZeros(bombSize));
    const Case cases[] = {
        {"info of an endless file", {"info", "/dev/zero"}, "larger than 64 MiB"},
        {"convert of an endless file", {"convert", "/dev/zero", "-o", "OUT"}, "larger than 64 MiB"},
        {"convert of a gzip bomb", {"convert", "BOMB", "-o", "OUT"}, "unpacks to more than 64 MiB"},
        {"preview of a gzip bomb", {"preview", "BOMB", "OUT", "x"}, "unpacks to more than 64 MiB"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            if (a == "OUT") a = dir.file("out");
            if (a == "BOMB") a = dir.file("bomb.pcf.gz");
        }
        const ChildResult r = boundedQvfont(args);
        EXPECT_EQ(r.exitCode, 1) << c.name << ": " << r.errors;
        EXPECT_EQ(lineCount(r.errors), 1u) << c.name << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.name << ": " << r.errors;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"bomb.pcf.gz"}) << c.name;
    }
}

TEST(QvfontInputLimits, DataUpToTheLimitIsRead) {
    ScratchDir dir;
    dir.write("exact.gz", gzippedZeros(qvfont::kLargestInput));
    dir.write("over.gz", gzippedZeros(qvfont::kLargestInput + 1));
    EXPECT_EQ(qvfont::readInputFile(dir.file("exact.gz")).size(), qvfont::kLargestInput);
    EXPECT_THROW(qvfont::readInputFile(dir.file("over.gz")), std::exception);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(qvfont::readBoundedFile(dir.file("missing"), bytes));
    dir.write("small", std::vector<uint8_t>(10, 7));
    EXPECT_TRUE(qvfont::readBoundedFile(dir.file("small"), bytes, 10));
    EXPECT_EQ(bytes.size(), 10u);
    EXPECT_THROW(qvfont::readBoundedFile(dir.file("small"), bytes, 9), std::exception);
}

}  // namespace
}  // namespace quorvan::testing
