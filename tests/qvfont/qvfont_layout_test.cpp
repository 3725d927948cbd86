// Cell layout: one baseline below the highest ink, glyphs placed so that
// all their ink lies within their advance, cells that cover the ink and the
// advances, quantised coverage, and refusals of what the format cannot hold.
#include <gtest/gtest.h>

#include "cell_layout.h"
#include "conversion_error.h"
#include "converter.h"
#include "quantiser.h"
#include "qvfont/system_fonts.h"

namespace quorvan::testing {
namespace {

using qvfont::SourceGlyph;

// A glyph from rows of '#' (full), '+' (170), '-' (85) and '.'.
SourceGlyph glyph(int left, int top, int advance, const std::vector<std::string>& rows) {
    SourceGlyph g;
    g.left = left;
    g.top = top;
    g.advance = advance;
    g.height = static_cast<int>(rows.size());
    g.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const auto& r : rows) {
        for (char c : r) g.coverage.push_back(c == '#' ? 255 : c == '+' ? 170 : c == '-' ? 85 : 0);
    }
    return g;
}

qvfont::GlyphSet setOf(std::initializer_list<std::pair<int, SourceGlyph>> glyphs) {
    qvfont::GlyphSet set;
    set.name = "Test";
    for (const auto& [code, g] : glyphs) set.glyphs[code - 32] = g;
    return set;
}

// The glyph of `code` as the rows text drawing would show, '#' for value 1,
// digits for the others.
std::vector<std::string> drawn(const qvfont::FontImage& font, uint8_t code, int columns) {
    std::vector<std::string> rows;
    for (int r = 0; r < font.cellHeight(); ++r) {
        std::string row;
        for (int c = 0; c < columns; ++c) {
            const uint8_t v = font.drawnValue(code, r, c);
            row += v == 0 ? '.' : v == 1 ? '#' : static_cast<char>('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

std::string refusal(const qvfont::GlyphSet& set) {
    try {
        qvfont::layoutFont(set, {});
    } catch (const qvfont::ConversionError& e) {
        return e.what();
    }
    return "";
}

TEST(QvfontLayout, BaselineLiesBelowTheHighestInkOfAllGlyphs) {
    // 'A' stands 3 rows on the baseline, with a descender row below; the
    // accent of code C4h rises 5 rows above the baseline, its bitmap starts
    // with a blank row that does not count.
    const auto set = setOf({{'A', glyph(0, 3, 4, {"#..#", "####", "#..#", ".##."})},
                            {0xC4, glyph(1, 6, 4, {"..", "##", "..", "..", "..", "##"})}});
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::layoutFont(set, {}, &where);
    EXPECT_EQ(where.ascent, 5);
    EXPECT_TRUE(where.adjusted.empty());
    EXPECT_EQ(font.cellHeight(), 6);  // 5 above the baseline, 1 below
    EXPECT_EQ(drawn(font, 'A', 4), (std::vector<std::string>{"....", "....", "#..#", "####", "#..#", ".##."}));
    EXPECT_EQ(drawn(font, 0xC4, 4), (std::vector<std::string>{".##.", "....", "....", "....", ".##.", "...."}));
    EXPECT_EQ(where.missing, 222);
    EXPECT_EQ(font.advance('B'), 0);
}

// Ink left of the pen moves the glyph right by that much and widens its
// advance by as much; ink past the advance widens the advance to cover it.
// Glyphs whose ink lies within their advance stay as they are.
TEST(QvfontLayout, OverhangingInkIsKeptByMovingTheGlyphAndWideningTheAdvance) {
    struct Case {
        const char* name;
        SourceGlyph glyph;
        std::vector<std::string> picture;  // the drawn columns 0..5
        int advance, movedRight;
    };
    const Case cases[] = {
        {"inside", glyph(1, 1, 4, {"##"}), {".##..."}, 4, 0},
        {"left of the pen", glyph(-2, 2, 3, {"...#", "##.#"}), {"...#..", "##.#.."}, 5, 2},
        {"blank columns left of the pen", glyph(-2, 1, 3, {"..#"}), {"#....."}, 3, 0},
        {"past the advance", glyph(0, 1, 2, {"####"}), {"####.."}, 4, 0},
        {"both sides", glyph(-1, 1, 2, {"####"}), {"####.."}, 4, 1},
        {"advance 0 with ink", glyph(0, 1, 0, {"#."}), {"#....."}, 1, 0},
    };
    for (const Case& c : cases) {
        qvfont::CellPlacement where;
        const qvfont::FontImage font = qvfont::layoutFont(setOf({{'j', c.glyph}}), {}, &where);
        std::vector<std::string> picture = drawn(font, 'j', 6);
        picture.erase(picture.begin(), picture.end() - static_cast<std::ptrdiff_t>(c.picture.size()));
        for (auto& row : picture)
            for (size_t k = static_cast<size_t>(c.advance); k < row.size(); ++k) EXPECT_EQ(row[k], '.') << c.name;
        EXPECT_EQ(picture, c.picture) << c.name;
        EXPECT_EQ(font.advance('j'), c.advance) << c.name;
        if (c.advance == c.glyph.advance && c.movedRight == 0) {
            EXPECT_TRUE(where.adjusted.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(where.adjusted.size(), 1u) << c.name;
        EXPECT_EQ(where.adjusted[0].code, 'j');
        EXPECT_EQ(where.adjusted[0].movedRight, c.movedRight) << c.name;
        EXPECT_EQ(where.adjusted[0].oldAdvance, c.glyph.advance) << c.name;
        EXPECT_EQ(where.adjusted[0].newAdvance, c.advance) << c.name;
    }
}

TEST(QvfontLayout, ReportNamesEveryGlyphPlacedAnew) {
    const auto set = setOf({{'f', glyph(0, 1, 2, {"####"})}, {'j', glyph(-2, 1, 3, {"###"})}, {'l', glyph(0, 1, 2, {"#"})}});
    qvfont::CellPlacement where;
    qvfont::layoutFont(set, {}, &where);
    EXPECT_EQ(qvfont::describePlacement(where),
              (std::vector<std::string>{"  2 glyphs had ink outside their advance and were placed to keep it:",
                                        "    66h 'f' advance 2 -> 4, 6Ah 'j' advance 3 -> 5 moved 2 right"}));
}

TEST(QvfontLayout, CellCoversTheWidestInkAndAdvance) {
    struct Case {
        const char* name;
        int inkColumns, advance, cellWidth;
    };
    // Cells up to 16 columns cover the advances (text would show the next
    // row's bytes past the cell); wider cells show nothing past themselves.
    for (const Case& c : {Case{"narrow", 1, 1, 4}, Case{"ink 5", 5, 5, 8}, Case{"advance 9", 3, 9, 12},
                          Case{"advance 16", 2, 16, 16}, Case{"advance 40", 2, 40, 16}, Case{"ink 16", 16, 16, 16},
                          Case{"ink 17", 17, 17, 20}, Case{"ink 25, advance 40", 25, 40, 28}, Case{"ink 252", 252, 252, 252}}) {
        const auto set = setOf({{'A', glyph(0, 1, c.advance, {std::string(static_cast<size_t>(c.inkColumns), '#')})}});
        const qvfont::FontImage font = qvfont::layoutFont(set, {});
        EXPECT_EQ(font.cellWidth(), c.cellWidth) << c.name;
        EXPECT_EQ(font.bytesPerGlyph(), font.cellHeight() * c.cellWidth / 4) << c.name;
        EXPECT_EQ(font.advance('A'), c.advance) << c.name;
        EXPECT_EQ(drawn(font, 'A', c.advance)[0], std::string(static_cast<size_t>(c.inkColumns), '#') +
                                                      std::string(static_cast<size_t>(c.advance - c.inkColumns), '.')) << c.name;
    }
}

TEST(QvfontLayout, CoverageQuantisesToTheThreeTextColours) {
    struct Case {
        uint8_t coverage, value;
    };
    for (const Case& c : {Case{0, 0}, Case{42, 0}, Case{43, 2}, Case{85, 2}, Case{127, 2}, Case{128, 3}, Case{170, 3},
                          Case{212, 3}, Case{213, 1}, Case{255, 1}}) {
        EXPECT_EQ(qvfont::quantise(c.coverage), c.value) << "coverage " << int(c.coverage);
    }
    const auto set = setOf({{'A', glyph(0, 1, 4, {"#+-."})}});
    EXPECT_EQ(drawn(qvfont::layoutFont(set, {}), 'A', 4), std::vector<std::string>{"#32."});
}

TEST(QvfontLayout, GlyphWiderThanACellHoldsIsRefusedUnlessCut) {
    const auto set = setOf({{'W', glyph(1, 1, 250, {std::string(253, '#')})}});
    EXPECT_EQ(refusal(set), "glyph of code 57h 'W' needs 254 columns, a font cell holds at most 252 (use --cut to drop the rest)");
    qvfont::LayoutOptions cut;
    cut.cut = true;
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::layoutFont(set, cut, &where);
    EXPECT_EQ(font.cellWidth(), 252);
    EXPECT_EQ(font.advance('W'), 254);
    EXPECT_EQ(drawn(font, 'W', 254)[0], "." + std::string(251, '#') + "..");
    ASSERT_EQ(where.cut.size(), 1u);
    EXPECT_EQ(where.cut[0].code, 'W');
    EXPECT_EQ(where.cut[0].pixels, 2);
    EXPECT_EQ(qvfont::describePlacement(where).back(), "    57h 'W' 2");
}

TEST(QvfontLayout, CellAboveTwoHundredFiftyFiveBytesIsRefusedUnlessCut) {
    auto tall = [](int rows) {
        return setOf({{'|', glyph(0, rows, 13, std::vector<std::string>(static_cast<size_t>(rows), "#"))}});
    };
    EXPECT_EQ(qvfont::layoutFont(tall(63), {}).bytesPerGlyph(), 252);  // 16 wide: 4 bytes a row
    EXPECT_EQ(refusal(tall(64)),
              "a cell of 16 x 64 pixels needs 256 bytes per glyph, a font holds at most 255 (a smaller --size fits, or use "
              "--cut to drop the rows below row 63)");
    qvfont::LayoutOptions cut;
    cut.cut = true;
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::layoutFont(tall(90), cut, &where);
    EXPECT_EQ(font.cellHeight(), 63);
    EXPECT_EQ(font.bytesPerGlyph(), 252);
    ASSERT_EQ(where.cut.size(), 1u);
    EXPECT_EQ(where.cut[0].pixels, 90 - 63);
}

TEST(QvfontLayout, AdvanceAboveTwoHundredFiftyFiveIsRefused) {
    EXPECT_EQ(refusal(setOf({{'A', glyph(0, 1, 256, {"#"})}})),
              "glyph of code 41h 'A' needs an advance of 256 pixels, at most 255 fit (use --cut to limit it)");
    // Widening to keep the ink counts too.
    EXPECT_NE(refusal(setOf({{'A', glyph(-1, 1, 255, {"#"})}})).find("needs an advance of 256 pixels"), std::string::npos);
}

TEST(QvfontLayout, NameIsCutToElevenCharacters) {
    const qvfont::FontImage font = qvfont::layoutFont(setOf({{'A', glyph(0, 1, 1, {"#"})}}), {"ABCDEFGHIJKLMN", false});
    EXPECT_EQ(font.header[0], 11);
    EXPECT_EQ(font.name(), "ABCDEFGHIJK");
}

TEST(QvfontLayout, HelveticaAccentsRiseAboveItsAscentAndStayWhole) {
    REQUIRE_FONT_FILE(kHelvetica12);
    qvfont::ConvertOptions options;
    options.codePage = "ISO-8859-1";
    qvfont::CellPlacement where;
    const qvfont::FontImage font = qvfont::convertFont(kHelvetica12, options, &where);
    constexpr int kNominalAscent = 11;  // FONT_ASCENT of helvR12
    EXPECT_GT(where.ascent, kNominalAscent);
    // The ring of Å (C5h) reaches the top row of the cell.
    bool topRowInked = false;
    for (int c = 0; c < 16; ++c) topRowInked |= font.drawnValue(0xC5, 0, c) != 0;
    EXPECT_TRUE(topRowInked);
}

}  // namespace
}  // namespace quorvan::testing
