// Damaged fonts: every mutation of a real file either converts or fails
// with a ConversionError, never with a fault (the sanitizer builds watch).
#include <gtest/gtest.h>

#include <random>

#include "conversion_error.h"
#include "converter.h"
#include "file_bytes.h"
#include "qvfont/scratch_dir.h"
#include "qvfont/system_fonts.h"

namespace quorvan::testing {
namespace {

struct Sample {
    const char* name;
    std::string path;
};

TEST(QvfontHostileInput, MutatedFontsConvertOrFailCleanly) {
    const Sample samples[] = {{"PCF", terminus16("ibm437")}, {"PSF1", kVgaPsf1}, {"PSF2", kTerminusPsf2}};
    constexpr uint32_t kSeed = 20261222;
    std::mt19937 random(kSeed);
    ScratchDir dir;
    for (const Sample& s : samples) {
        REQUIRE_FONT_FILE(s.path);
        const std::vector<uint8_t> original = qvfont::readInputFile(s.path);
        int converted = 0, refused = 0;
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> bytes = original;
            // Either cut the file or flip a few bytes, mostly near the start
            // where the headers and tables live.
            if (round % 3 == 0) {
                bytes.resize(random() % bytes.size());
            } else {
                const int flips = 1 + static_cast<int>(random() % 8);
                for (int i = 0; i < flips; ++i) {
                    const size_t reach = round % 2 ? std::min<size_t>(bytes.size(), 512) : bytes.size();
                    bytes[random() % reach] = static_cast<uint8_t>(random());
                }
            }
            dir.write("mutated", bytes);
            try {
                qvfont::convertFont(dir.file("mutated"), {});
                ++converted;
            } catch (const qvfont::ConversionError& e) {
                ++refused;
                EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << "seed " << kSeed << ": " << e.what();
            }
        }
        EXPECT_EQ(converted + refused, 150) << s.name << ", seed " << kSeed;
        EXPECT_GT(refused, 0) << s.name << ", seed " << kSeed;
    }
}

}  // namespace
}  // namespace quorvan::testing
