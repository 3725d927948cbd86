// The golden-file comparison itself: equal pictures pass, a differing pixel
// is named and leaves the three pictures behind, a different size is named.
#include <gtest/gtest.h>

#include <filesystem>

#include "qvfont/scratch_dir.h"
#include "support/golden_files.h"

namespace quorvan::testing {
namespace {

// Each pixel takes three bytes, all 90, so an 8 x 4 picture is 96 bytes long.
std::vector<uint8_t> grey(uint32_t width, uint32_t height) { return std::vector<uint8_t>(3u * width * height, 90); }

TEST(GoldenFiles, NameTheFirstDifferenceAndLeaveThreePictures) {
    ScratchDir dir;
    ASSERT_TRUE(writeRgbPngFile(dir.file("golden.png"), 8, 4, grey(8, 4)));
    ASSERT_TRUE(writeRgbPngFile(dir.file("same.png"), 8, 4, grey(8, 4)));
    EXPECT_EQ(compareWithGoldenFile(dir.file("same.png"), dir.file("golden.png"), dir.file("failures"), "same"), "");

    std::vector<uint8_t> changed = grey(8, 4);
    // Pixel (x, y) starts at byte 3 * (y * width + x): (3, 2) is pixel 19, whose red byte is
    // number 57.
    changed[3 * (2 * 8 + 3)] = 200;      // (3, 2)
    // Only blue changes, in byte 95, the very last one, so a comparison that stops early or looks
    // at red alone would miss the second pixel.
    changed[3 * (3 * 8 + 7) + 2] = 1;    // (7, 3)
    ASSERT_TRUE(writeRgbPngFile(dir.file("changed.png"), 8, 4, changed));
    const std::string message = compareWithGoldenFile(dir.file("changed.png"), dir.file("golden.png"), dir.file("failures"), "changed");
    // rfind from position 0 tests for a prefix; the paths after "see " depend on the scratch
    // directory.
    EXPECT_EQ(message.rfind("changed: 2 pixels differ, the first at (3, 2): (200, 90, 90), expected (90, 90, 90); see ", 0), 0u) << message;
    for (const char* kind : {"actual", "expected", "difference"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("failures/changed-") + kind + ".png")) << kind;
    }
    PngPicture difference;
    std::string error;
    ASSERT_TRUE(readPngPicture(dir.file("failures/changed-difference.png"), difference, error)) << error;
    EXPECT_EQ(difference.colourAt(2 * 8 + 3), (std::array<uint8_t, 3>{255, 0, 0}));
    // An unchanged pixel is dimmed to a quarter, 90 / 4 = 22 rounded down.
    EXPECT_EQ(difference.colourAt(0), (std::array<uint8_t, 3>{22, 22, 22}));

    // One column more, in the same grey, leaves the size as the only difference.
    ASSERT_TRUE(writeRgbPngFile(dir.file("wide.png"), 9, 4, grey(9, 4)));
    EXPECT_EQ(compareWithGoldenFile(dir.file("wide.png"), dir.file("golden.png"), dir.file("failures"), "wide")
                  .rfind("wide: size 9 x 4, expected 8 x 4; see ", 0),
              0u);
    EXPECT_NE(compareWithGoldenFile(dir.file("same.png"), dir.file("missing.png"), dir.file("failures"), "missing")
                  .find("QUORVAN_UPDATE_GOLDEN=1 makes it"),
              std::string::npos);
}

}  // namespace
}  // namespace quorvan::testing
