// The changed rectangle between two pictures: boundary cases, and the fast
// form against the plain per-pixel rule on seeded random pictures.
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include <random>
#include <vector>

#include "present/frame_change.h"

namespace quorvan::present {
namespace {

using emulated::ShownPalette;

// Each entry gets its own colour, so pixels with different indices also differ in colour until a
// test recolours an entry.
ShownPalette greys() {
    ShownPalette p;
    for (unsigned i = 0; i < 256; ++i) p[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    return p;
}

struct Case {
    const char* name;
    uint32_t width, height;
    std::vector<std::pair<uint32_t, uint32_t>> touched;  // pixels given another index
    int recolour;                                         // entry given another colour, or -1
    Rect expected;
};

// GoogleTest finds this by argument lookup and shows the case name instead of the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class ChangedRect : public ::testing::TestWithParam<Case> {};

// Runs both forms against a hand-worked rectangle, so a mistake they share would also show.
TEST_P(ChangedRect, BoundsExactlyTheChangedPixels) {
    const Case& c = GetParam();
    std::vector<uint8_t> before(size_t{c.width} * c.height, 7), now = before;
    // Entry 9 marks two pixels, so that recolouring it changes just those.
    if (c.recolour == 9) {
        // The marks go into both pictures, so only the palette can make them differ. In a 64 x 48
        // picture they sit at (2, 1) and (63, 47), which gives the expected rectangle {2, 1, 62,
        // 47}.
        before[size_t{1} * c.width + 2] = now[size_t{1} * c.width + 2] = 9;
        before[size_t{c.height - 1} * c.width + c.width - 1] = now[size_t{c.height - 1} * c.width + c.width - 1] = 9;
    }
    for (auto [x, y] : c.touched) now[size_t{y} * c.width + x] = 200;
    ShownPalette a = greys(), b = greys();
    // Only the later palette changes, and {1, 2, 3} is no grey, so it differs from the entry's
    // former colour.
    if (c.recolour >= 0) b[c.recolour] = {1, 2, 3};
    EXPECT_EQ(changedRect(before.data(), a, now.data(), b, c.width, c.height), c.expected);
    EXPECT_EQ(changedRectByPixel(before.data(), a, now.data(), b, c.width, c.height), c.expected);
}

// Rectangles are left, top, width, height. In word_edges x runs from 7 to 29 and y from 1 to 3,
// hence {7, 1, 23, 3}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedRect,
    ::testing::Values(
        Case{"nothing", 640, 480, {}, -1, {}},
        Case{"first_pixel", 640, 480, {{0, 0}}, -1, {0, 0, 1, 1}},
        Case{"last_pixel", 640, 480, {{639, 479}}, -1, {639, 479, 1, 1}},
        Case{"opposite_corners", 640, 480, {{639, 0}, {0, 479}}, -1, {0, 0, 640, 480}},
        Case{"word_edges", 37, 5, {{7, 2}, {8, 3}, {29, 1}}, -1, {7, 1, 23, 3}},
        Case{"narrow_picture", 3, 4, {{2, 3}}, -1, {2, 3, 1, 1}},
        Case{"one_column", 1, 9, {{0, 4}}, -1, {0, 4, 1, 1}},
        Case{"unused_entry_recoloured", 64, 48, {}, 100, {}},
        Case{"used_entry_recoloured", 64, 48, {}, 9, {2, 1, 62, 47}},
        Case{"recolour_and_touch", 64, 48, {{0, 0}}, 9, {0, 0, 64, 48}},
        Case{"recoloured_entry_under_a_change", 64, 48, {{5, 5}}, 200, {5, 5, 1, 1}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ChangedRectRandom, FastFormAgreesWithThePlainRule) {
    // Differs on each run; the trace below prints it with a failure, so that the same pictures can
    // be made again.
    const uint32_t seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (int round = 0; round < 300; ++round) {
        const uint32_t w = 1 + rng() % 70, h = 1 + rng() % 40;
        std::vector<uint8_t> before(size_t{w} * h);
        // With only six indices, a redrawn pixel often gets its old value, so a patch can have
        // unchanged edges that the rectangle must leave out.
        for (auto& v : before) v = uint8_t(rng() % 6);
        std::vector<uint8_t> now = before;
        const int changes = rng() % 4;
        for (int i = 0; i < changes; ++i) {
            // Small rectangles of new indices, some of them the same as before.
            const uint32_t x = rng() % w, y = rng() % h, cw = 1 + rng() % 5, ch = 1 + rng() % 5;
            // Patches that reach past the right or bottom edge are clipped to the picture.
            for (uint32_t yy = y; yy < std::min(h, y + ch); ++yy) {
                for (uint32_t xx = x; xx < std::min(w, x + cw); ++xx) now[size_t{yy} * w + xx] = uint8_t(rng() % 6);
            }
        }
        ShownPalette a = greys(), b = greys();
        // Pixels use entries 0 to 5, so recolouring 6 or 7 must change nothing. The new colour
        // differs from all eight candidates.
        if (rng() % 3 == 0) b[rng() % 8] = {9, 9, 9};
        EXPECT_EQ(changedRect(before.data(), a, now.data(), b, w, h),
                  changedRectByPixel(before.data(), a, now.data(), b, w, h))
            << "round " << round << ", " << w << " x " << h;
    }
}

// Every form of the line test gives the portable loop's answer: lines of
// every width up to a few blocks, indices over all 256 entries, recoloured
// entries anywhere in the table, and lines with one change at each place.
TEST(ShownLineKernels, EveryFormAgreesWithThePortableLoop) {
    const uint32_t seed = 27031;
    std::mt19937 rng(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const auto kernels = shownLineKernels();
    ASSERT_STREQ(kernels[0].name, "portable");
    for (uint32_t width = 0; width <= 200; ++width) {
        std::vector<uint8_t> before(width), now(width);
        std::array<uint8_t, 256> recoloured{};
        for (int round = 0; round < 8; ++round) {
            for (auto& v : before) v = uint8_t(rng());
            now = before;
            recoloured.fill(0);
            // No change at all, one recoloured entry that the line may show,
            // or one index changed at a random place.
            if (round % 4 == 1) recoloured[rng() % 256] = 1;
            if (round % 4 == 2 && width != 0) now[rng() % width] ^= uint8_t(1 + rng() % 255);
            if (round % 4 == 3 && width != 0) recoloured[before[rng() % width]] = 1;
            const bool expected = kernels[0].changed(before.data(), now.data(), width, recoloured.data());
            for (const ShownLineKernel& k : kernels) {
                if (!k.supported) continue;
                EXPECT_EQ(k.changed(before.data(), now.data(), width, recoloured.data()), expected)
                    << k.name << ", width " << width << ", round " << round;
            }
        }
        // The only change at each place in turn.
        for (uint32_t x = 0; x < width; ++x) {
            for (auto& v : before) v = uint8_t(rng());
            now = before;
            recoloured.fill(0);
            if (x % 2 == 0) now[x] ^= 0x80;
            else recoloured[now[x]] = 1;
            for (const ShownLineKernel& k : kernels) {
                if (!k.supported) continue;
                // A recoloured entry may show at other places too; only the
                // agreement matters.
                EXPECT_EQ(k.changed(before.data(), now.data(), width, recoloured.data()),
                          kernels[0].changed(before.data(), now.data(), width, recoloured.data()))
                    << k.name << ", width " << width << ", change at " << x;
            }
        }
    }
}

}  // namespace
}  // namespace quorvan::present
