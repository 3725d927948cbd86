// Hostile and truncated fonts: whatever a header says, text reads no byte
// beyond the font's glyph data and writes no byte outside the memory of the
// video selector. Every code is drawn near every clip edge into a client
// buffer with guard bytes around it, and the result must equal the
// reference, guard bytes untouched. Run under the sanitizers, any stray
// access faults.
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "frame/library_state.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"
#include "text/font_image.h"
#include "text/guarded_block.h"
#include "text/text_reference.h"

namespace quorvan::testing {
namespace {

constexpr uint32_t kGuard = 256;
constexpr uint32_t kLine = 64;
constexpr uint32_t kRows = 40;
constexpr uint32_t kWindow = kLine * kRows;
constexpr uint8_t kGuardByte = 0xA5;

struct Hostile {
    std::string name;
    std::vector<uint8_t> image;  // header and glyph data as the library gets them
    size_t fileBytes;            // bytes of the image in the file (loaded fonts)
};

// Headers whose values are wrong in every way that matters.
std::vector<Hostile> hostileFonts(uint32_t seed) {
    std::mt19937 random(seed);
    auto byte = [&] { return static_cast<uint8_t>(std::uniform_int_distribution<int>(0, 255)(random)); };
    struct Shape {
        const char* name;
        uint8_t cellWidth, cellHeight, bytesPerGlyph;
    };
    const Shape shapes[] = {
        {"cell 255 x 255, 1 byte per glyph", 255, 255, 1},
        {"cell 255 x 255, 255 bytes per glyph", 255, 255, 255},
        {"0 bytes per glyph", 16, 16, 0},
        {"1 byte per glyph, 16 wide", 16, 1, 1},
        {"1 byte per glyph, 4 wide", 4, 1, 1},
        {"rows overrun the glyph", 64, 30, 20},
        {"cell 0 wide", 0, 255, 3},
        {"cell 0 high", 16, 0, 8},
        {"8 x 16 in order", 8, 16, 32},
    };
    std::vector<Hostile> fonts;
    for (const Shape& s : shapes) {
        FontImage f("H", s.cellWidth, s.cellHeight, s.bytesPerGlyph, 255);
        for (uint32_t i = 0; i < 224u * s.bytesPerGlyph; ++i) f.glyphByte(i) = byte();
        fonts.push_back({s.name, f.bytes(), f.bytes().size()});
    }
    // Narrow advances, so that the strings go the row path: glyphs side by
    // side, their rows read as words, the last glyphs' rows running past the
    // glyph data (registered fonts end at a guard page).
    struct NarrowShape {
        const char* name;
        uint8_t cellWidth, cellHeight, bytesPerGlyph;
        uint8_t advance;  // 0: each code its own, 0 to 17
    };
    const NarrowShape narrow[] = {
        {"8 x 16 in order, advance 8", 8, 16, 32, 8},
        {"rows overrun the glyph, advance 4", 64, 30, 20, 4},
        {"cell 255 x 255, 1 byte per glyph, advance 1", 255, 255, 1, 1},
        {"cell 255 x 255, 255 bytes per glyph, advance 16", 255, 255, 255, 16},
        {"16 x 1, 4 bytes per glyph, advance 16", 16, 1, 4, 16},
        {"4 x 1, 1 byte per glyph, advance 3", 4, 1, 1, 3},
        {"12 x 20, 3 bytes per glyph, advances 0 to 17", 12, 20, 3, 0},
        {"cell 0 wide, advances 0 to 17", 0, 40, 2, 0},
        {"16 x 16, 64 bytes per glyph, advances 0 to 17", 16, 16, 64, 0},
        // Cells 8 to 11 wide, whose rows the packed path reads as words.
        {"10 x 12, 24 bytes per glyph, advances 0 to 17", 10, 12, 24, 0},
        {"9 x 16, rows overrun the glyph, advance 8", 9, 16, 20, 8},
        {"11 x 1, 2 bytes per glyph, advance 11", 11, 1, 2, 11},
    };
    for (const NarrowShape& s : narrow) {
        FontImage f("N", s.cellWidth, s.cellHeight, s.bytesPerGlyph, s.advance);
        if (s.advance == 0)
            for (int code = 32; code < 256; ++code) f.setAdvance(static_cast<uint8_t>(code), byte() % 18);
        for (uint32_t i = 0; i < 224u * s.bytesPerGlyph; ++i) f.glyphByte(i) = byte();
        fonts.push_back({s.name, f.bytes(), f.bytes().size()});
    }
    for (int i = 0; i < 6; ++i) {
        std::vector<uint8_t> header(240);
        for (uint8_t& b : header) b = byte();
        if (i == 0) header[15] = 255;
        FontImage f("R", header[12], header[13], header[15]);
        std::copy(header.begin(), header.end(), f.bytes().begin());
        for (uint32_t k = 0; k < 224u * header[15]; ++k) f.glyphByte(k) = byte();
        fonts.push_back({"random header " + std::to_string(i), f.bytes(), f.bytes().size()});
    }
    // Truncated files: the library fills what is missing with zeros.
    for (size_t keep : {size_t{0}, size_t{13}, size_t{239}, size_t{241}, size_t{3000}}) {
        FontImage f("T", 16, 40, 255, 20);
        for (uint32_t i = 0; i < 224u * 255; ++i) f.glyphByte(i) = byte();
        fonts.push_back({"file cut at " + std::to_string(keep), f.bytes(), keep});
    }
    return fonts;
}

// Draws codes 0..255 with `font` near every clip edge and compares with the
// reference; `registered` chooses REGISTERFONT over LOADFONT.
void drawEverywhere(const Hostile& font, bool registered, TempDir& dir) {
    startMachine();
    std::vector<uint8_t> buffer(kGuard + kWindow + kGuard, kGuardByte);
    uint16_t selector = qv_machine_client_selector(buffer.data() + kGuard, kWindow);
    ASSERT_NE(selector, 0);
    SETVSEG(selector);

    // What the library holds: the whole image in memory, or the file's bytes
    // with zeros behind them.
    std::vector<uint8_t> held(font.image.begin(), font.image.begin() + static_cast<long>(font.fileBytes));
    std::unique_ptr<GuardedBlock> block;
    if (registered) {
        // Exactly header plus glyph data, ending where a page that cannot be
        // read begins, so that any read past it faults, sanitizers or not.
        block = std::make_unique<GuardedBlock>(font.image);
        REGISTERFONT(block->data());
        held = font.image;
    } else {
        std::vector<uint8_t> name = pstr(dir.write("hostile", held));
        LOADFONT(name.data(), 0);
        held.resize(240, 0);
        held.resize(240 + 224u * held[15], 0);
        std::copy(font.image.begin() + std::min<long>(240, static_cast<long>(font.fileBytes)),
                  font.image.begin() + std::min<long>(static_cast<long>(held.size()), static_cast<long>(font.fileBytes)),
                  held.begin() + 240);
    }
    ReferenceFont reference{{held.data(), 240}, {held.data() + 240, held.size() - 240}};

    struct Clip {
        int16_t left, right;
    };
    const Clip clips[] = {{0, kLine - 1}, {0, kLine}, {5, 20}, {20, 5}, {INT16_MIN, INT16_MAX}};
    const uint32_t strides[] = {kLine, 0xFFFFFFC0u, 0x7FFFFFFFu};
    std::vector<uint8_t> expected(buffer.begin() + kGuard, buffer.end() - kGuard);
    uint32_t case_ = 0;
    for (const Clip& clip : clips) {
        for (uint32_t stride : strides) {
            for (int16_t y : {int16_t{kRows - 1}, int16_t{-1}, int16_t{INT16_MAX}}) {
                const int16_t xs[] = {static_cast<int16_t>(clip.left - 17), static_cast<int16_t>(clip.left - 1),
                                      clip.left, static_cast<int16_t>(clip.right - 1), clip.right,
                                      INT16_MIN};
                for (int16_t x : xs) {
                    ReferenceText t;
                    t.threeColors = case_ % 2 == 0;
                    t.color1 = static_cast<uint8_t>(case_);
                    t.color2 = static_cast<uint8_t>(case_ + 85);
                    t.color3 = static_cast<uint8_t>(case_ + 170);
                    t.gap = static_cast<uint8_t>(case_ % 3);
                    t.clipX1 = clip.left;
                    t.clipX2 = clip.right;
                    t.bytesPerLine = stride;
                    SETFCOL(t.color1, t.color2, t.color3);
                    SETFONTMODE(t.gap);
                    state().clipX1 = clip.left;
                    state().clipX2 = clip.right;
                    state().bytesPerLine = stride;
                    for (int half = 0; half < 2; ++half) {
                        std::vector<uint8_t> text(128);
                        for (int i = 0; i < 128; ++i) text[static_cast<size_t>(i)] = static_cast<uint8_t>(128 * half + i);
                        std::vector<uint8_t> s = text;
                        s.insert(s.begin(), 128);
                        t.threeColors ? WRTSTR(x, y, s.data()) : WRTSTR2(x, y, s.data());
                        referenceDraw(expected, expected.size(), &reference, t, x, y, text);
                        GETSTRLEN(s.data());
                    }
                    ++case_;
                }
            }
        }
    }
    for (uint32_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(buffer[i], kGuardByte) << "guard byte before the window at " << i;
        ASSERT_EQ(buffer[kGuard + kWindow + i], kGuardByte) << "guard byte after the window at " << i;
    }
    size_t mismatch = 0;
    while (mismatch < kWindow && buffer[kGuard + mismatch] == expected[mismatch]) ++mismatch;
    EXPECT_EQ(mismatch, kWindow) << "first difference at window offset " << mismatch;
}

// One test per hostile font, loaded and registered, so that they run side
// by side.
class TextSafety : public ::testing::TestWithParam<size_t> {};

constexpr uint32_t kSeed = 5150;

TEST_P(TextSafety, HostileFontStaysInsideItsBytesAndTheSelector) {
    const Hostile font = hostileFonts(kSeed)[GetParam()];
    TempDir dir;
    for (bool registered : {true, false}) {
        if (registered && font.fileBytes != font.image.size()) continue;  // truncation is a file matter
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", " + font.name + (registered ? ", registered" : ", loaded"));
        drawEverywhere(font, registered, dir);
    }
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextSafety, ::testing::Range(size_t{0}, hostileFonts(kSeed).size()));

}  // namespace
}  // namespace quorvan::testing
