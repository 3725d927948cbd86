// The two forms of writing a glyph row, pixel by pixel and eight pixels at a
// time, give the same pixels for every row word and width.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "text/glyph_rows.h"

namespace quorvan::text {
namespace {

template <TextColors Colors>
void compareAllWords(const GlyphInk& ink) {
    const uint32_t seed = 77;
    std::mt19937 random(seed);
    for (uint32_t count = 0; count <= 16; ++count) {
        for (uint32_t low = 0; low < 65536; ++low) {
            // The high half is noise that neither form may show.
            uint32_t word = low | (random() << 16);
            uint8_t background[24];
            for (uint8_t& b : background) b = static_cast<uint8_t>(random());
            uint8_t plain[24], wide[24];
            std::memcpy(plain, background, 24);
            std::memcpy(wide, background, 24);
            writeRow<Colors>(plain + 4, count, word, ink);
            writeRowInside<Colors>(wide + 4, count, word, ink, WideInk(ink));
            ASSERT_EQ(std::memcmp(plain, wide, 24), 0) << "seed " << seed << " count " << count << " word " << word;
        }
    }
}

TEST(GlyphRows, EightAtATimeEqualsPixelByPixel) {
    compareAllWords<TextColors::kThree>({0x11, 0x22, 0x33});
    compareAllWords<TextColors::kOne>({0x11, 0x22, 0x33});
    compareAllWords<TextColors::kThree>({0xFF, 0x00, 0x80});  // colours that share bits
}

TEST(GlyphRows, PixelByPixelFollowsTheValueTable) {
    // Values 0, 1, 2, 3 in columns 0..3; GlyphInk holds the colours of the
    // values 1, 2, 3.
    uint32_t word = 0b11100100;
    uint8_t three[4] = {9, 9, 9, 9}, one[4] = {9, 9, 9, 9};
    writeRow<TextColors::kThree>(three, 4, word, {1, 2, 3});
    writeRow<TextColors::kOne>(one, 4, word, {1, 2, 3});
    EXPECT_EQ(std::vector<uint8_t>(three, three + 4), (std::vector<uint8_t>{9, 1, 2, 3}));
    EXPECT_EQ(std::vector<uint8_t>(one, one + 4), (std::vector<uint8_t>{9, 1, 9, 9}));
}

}  // namespace
}  // namespace quorvan::text
