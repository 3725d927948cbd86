// One VGA oracle case: played on the emulated PC and, as a .COM program, on
// DOSBox; the two monitor pictures must agree pixel for pixel. A case that
// says "differs" (DOSBox is known to be wrong there) is checked against its
// golden picture in golden/ instead.
//
//   vga_oracle CASE-FILE OUTPUT-DIR
// Exit code 0 when they agree, 1 when not (what differs on standard error,
// the pictures in OUTPUT-DIR), 77 (skipped) when DOSBox or Xvfb is missing.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "case_file.h"
#include "dosbox_session.h"
#include "machine_steps.h"
#include "picture_compare.h"
#include "quorvan/machine.h"
#include "support/golden_files.h"

namespace oracle = quorvan::oracle;
namespace fs = std::filesystem;

namespace {

int fail(const std::string& name, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CASE-FILE OUTPUT-DIR\n", argv[0]);
        return 2;
    }
    oracle::Case c;
    std::string error;
    if (!oracle::readCase(argv[1], c, error)) return fail(argv[1], error);
    fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    std::string prefix = (out / c.name).string();

    if (!oracle::playOnMachine(c, error)) return fail(c.name, "on the emulated PC, " + error);
    uint16_t width = 0, height = 0;
    qv_machine_picture(nullptr, 0, &width, &height);
    oracle::RgbPicture emulated{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    if (!qv_machine_picture(emulated.rgb.data(), emulated.rgb.size(), &width, &height)) {
        return fail(c.name, "the emulated monitor gives no picture");
    }

    // A blinking cursor: the same picture in the other blink phase, for a
    // screenshot that DOSBox takes at a moment of its own.
    oracle::RgbPicture otherPhase;
    if (c.blinkingCursor) {
        const uint64_t phase = qv_machine_retrace_count() / 8 % 2;
        for (int i = 0; i < 64 && qv_machine_retrace_count() / 8 % 2 == phase; ++i) qv_machine_wait_retrace();
        otherPhase = {width, height, std::vector<uint8_t>(emulated.rgb.size())};
        if (!qv_machine_picture(otherPhase.rgb.data(), otherPhase.rgb.size(), &width, &height)) {
            return fail(c.name, "the emulated monitor gives no picture");
        }
    }

    if (!c.differs.empty()) {
        std::string actual = prefix + "-emulated.png";
        if (!qv_machine_save_png(actual.c_str())) return fail(c.name, "cannot write " + actual);
        std::string golden = std::string(QUORVAN_ORACLE_DIR) + "/golden/" + c.name + ".png";
        std::string result = quorvan::testing::compareWithGoldenFile(actual, golden, out.string(), c.name);
        if (!result.empty()) return fail(c.name, "against its golden picture (DOSBox differs: " + c.differs + "): " + result);
        std::printf("%s: the emulated picture matches its golden one (DOSBox differs: %s)\n", c.name.c_str(),
                    c.differs.c_str());
        return 0;
    }

    std::string missing = oracle::missingTools();
    if (!missing.empty()) {
        std::printf("%s: skipped, missing %s (scripts/setup-deps installs them)\n", c.name.c_str(), missing.c_str());
        return 77;
    }
    quorvan::testing::PngPicture shot;
    if (!oracle::runOnDosbox(c, (out / (c.name + ".session")).string(), shot, error)) {
        return fail(c.name, "on DOSBox, " + error);
    }
    const oracle::RgbPicture dosbox = oracle::fromPng(shot);
    std::string result = oracle::comparePictures(dosbox, emulated, prefix, c.machine == "vgaonly");
    if (!result.empty() && c.blinkingCursor) {
        std::string other = oracle::comparePictures(dosbox, otherPhase, prefix + "-other-phase", c.machine == "vgaonly");
        if (other.empty()) result.clear();
        else result = "in neither blink phase of the cursor: " + result + "; the other phase: " + other;
    }
    if (!result.empty()) return fail(c.name, result);
    std::printf("%s: DOSBox and the emulated monitor agree on all %u x %u pixels\n", c.name.c_str(), shot.width,
                shot.height);
    return 0;
}
