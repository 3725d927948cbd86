// The project's own font, as the build made it from fonts/quorvan-sans-8x16.txt:
// printable ASCII and a few Latin letters, in CP437.
#include <gtest/gtest.h>

#include <set>

#include "font_image.h"
#include "frame/library_state.h"
#include "qvfont/scratch_dir.h"
#include "qvfont/text_canvas.h"
#include "quorvan.h"

namespace quorvan::testing {
namespace {

TEST(QuorvanSans, CoversPrintableAsciiProportionally) {
    const auto fonts = qvfont::parseFontFile(fileBytes(QUORVAN_SANS_FONT));
    ASSERT_EQ(fonts.size(), 1u);
    const qvfont::FontImage& font = fonts[0].image;
    EXPECT_EQ(font.name(), "QuorvanSans");
    EXPECT_EQ(font.cellWidth(), 8);
    EXPECT_EQ(font.cellHeight(), 16);
    std::set<int> advances;
    for (int code = 32; code < 256; ++code) {
        const auto c = static_cast<uint8_t>(code);
        int ink = 0;
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < font.cellWidth(); ++col) ink += font.drawnValue(c, r, col) != 0;
        }
        if (code < 127) {
            EXPECT_GT(font.advance(c), 0) << "code " << code;
            EXPECT_LE(font.advance(c), 8) << "code " << code;
            EXPECT_EQ(ink > 0, code != ' ') << "code " << code;
            advances.insert(font.advance(c));
        } else {
            // The few Latin letters beyond ASCII, at their CP437 codes.
            EXPECT_EQ(ink > 0, font.advance(c) > 0) << "code " << code;
        }
        // Ink stays inside the advance: nothing is cut when drawn. (Columns
        // from the cell width on belong to the next row's bytes.)
        for (int r = 0; r < 16; ++r) {
            for (int col = font.advance(c); col < font.cellWidth(); ++col) EXPECT_EQ(font.drawnValue(c, r, col), 0) << "code " << code;
        }
    }
    EXPECT_GE(advances.size(), 5u) << "a proportional font";
    for (uint8_t code : {0x8E, 0x99, 0x9A, 0x84, 0x94, 0x81, 0xE1, 0x82, 0x8A, 0x85, 0x87, 0xA4, 0xF8, 0xF1}) {
        EXPECT_GT(font.advance(code), 0) << "code " << int(code);
    }
}

TEST(QuorvanSans, LoadsAndMeasuresThroughTheLibrary) {
    // LOADFONT cuts file names to 53 characters: load a copy at a short path.
    ScratchDir dir;
    dir.write("sans.qvf", fileBytes(QUORVAN_SANS_FONT));
    ASSERT_NE(startTextScreen(), nullptr);
    LOADFONT(lengthPrefixed(dir.file("sans.qvf")).data(), 0);
    ASSERT_EQ(state().fontCount, 1);
    EXPECT_EQ(GETFONTNUM(lengthPrefixed("QuorvanSans").data()), 1);
    // "Hi": H is 6 wide, i 1, with the gap of 1 between them.
    EXPECT_EQ(GETSTRLEN(lengthPrefixed("Hi").data()), 8);
}

}  // namespace
}  // namespace quorvan::testing
