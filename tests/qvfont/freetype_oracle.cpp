/*
 * Draws text runs with FreeType straight from a font file, giving a reference picture to compare
 * other renderings with. A face is opened first, which fixes its size, charmap and optional code
 * page, and the codes from 32 to 255 are then turned into grids of ink levels. One common ascent
 * is taken over all these glyphs before a run is drawn, because every row is placed against it. A
 * glyph's ink extent decides its shift and advance, which move the pen along the run.
 */
#include "qvfont/freetype_oracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <gtest/gtest.h>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <stdexcept>

namespace quorvan::testing {

namespace {

// The Unicode character of each 8-bit code of an iconv charset.
std::array<std::optional<uint32_t>, 256> charsetTable(const std::string& charset) {
    // Codes that the charset leaves undefined keep an empty entry, which later means that there is
    // no glyph.
    std::array<std::optional<uint32_t>, 256> table{};
    iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv lacks " + charset);
    for (int code = 0; code < 256; ++code) {
        char in = static_cast<char>(code);
        unsigned char out[8] = {};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        // Puts the converter back into its initial state, so that nothing left over from the code
        // before can affect this one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // Of the 8 bytes of room, exactly 4 must be used, so a code counts only if it yields a
        // single character.
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1) && outLeft == 4) {
            // The bytes arrive lowest first: code 80h of CP437 gives C7 00 00 00, which is U+00C7.
            // The top byte is widened before its shift so that it cannot run into the sign bit of
            // an int.
            table[code] = out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
        }
    }
    iconv_close(cd);
    // The IBM PC pages show the house at 7Fh, which iconv calls DELETE.
    if (strncasecmp(charset.c_str(), "CP", 2) == 0 || strncasecmp(charset.c_str(), "IBM", 3) == 0) table[0x7F] = 0x2302;
    return table;
}

// One glyph as FreeType renders it: ink levels 0 (none) to 3 (full), by the
// nearest of the four levels 0, 1/3, 2/3 and 1 of coverage.
struct Glyph {
    // Stays false for a code without a character or glyph. A space can be present and still have
    // no ink.
    bool present = false;
    int left = 0, top = 0, width = 0, height = 0, advance = 0;
    std::vector<int> level;
    int at(int r, int c) const { return level[static_cast<size_t>(r) * width + c]; }
};

// Owns the FreeType library and the opened face. The size and charmap chosen in the constructor
// hold for every later load().
class Face {
public:
    explicit Face(const OracleFont& font) : font_(font) {
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, font.path.c_str(), 0, &face_) != 0) {
            throw std::runtime_error("FreeType cannot open " + font.path);
        }
        // An outline font is set to the wanted height, with width 0 meaning the same value. A
        // bitmap font takes its first strike and ignores the pixel size.
        if (FT_IS_SCALABLE(face_)) {
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(font.pixelSize));
        } else if (FT_Select_Size(face_, 0) != 0) {
            throw std::runtime_error("no strike in " + font.path);
        }
        const char *encoding = nullptr, *registry = nullptr;
        // The charset query succeeds only for BDF and PCF fonts. If such a font is neither
        // ISO10646 nor ISO8859, its first charmap is selected so that codes serve as that
        // charmap's own keys.
        if (FT_Get_BDF_Charset_ID(face_, &encoding, &registry) == 0 && strcasecmp(registry, "ISO10646") != 0 &&
            strcasecmp(registry, "ISO8859") != 0) {
            FT_Set_Charmap(face_, face_->charmaps[0]);
        }
        if (!font.codePage.empty()) table_ = charsetTable(font.codePage);
    }
    ~Face() {
        // The face goes first, because closing the library would already destroy the faces that
        // belong to it.
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
    }

    Glyph load(unsigned code) {
        Glyph g;
        uint32_t key = code;
        if (!font_.codePage.empty()) {
            if (!table_[code]) return g;
            key = *table_[code];
        }
        const FT_UInt index = FT_Get_Char_Index(face_, key);
        FT_Int32 flags = FT_LOAD_RENDER;
        if (FT_IS_SCALABLE(face_)) flags |= font_.antiAlias ? FT_LOAD_TARGET_NORMAL : (FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME);
        else flags |= FT_LOAD_TARGET_MONO;
        if (index == 0 || FT_Load_Glyph(face_, index, flags) != 0) return g;
        const FT_GlyphSlot slot = face_->glyph;
        const FT_Bitmap& b = slot->bitmap;
        g.present = true;
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.height = static_cast<int>(b.rows);
        // FreeType gives advances in 64ths of a pixel, and adding 32 rounds to the nearest whole
        // one: 608, or 9.5 pixels, becomes 10.
        g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        for (int r = 0; r < g.height; ++r) {
            for (int c = 0; c < g.width; ++c) {
                const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(r) * b.pitch;
                int coverage;
                // Mono rows are packed with the leftmost pixel in the highest bit, so column 10 is
                // bit 5 of byte 1.
                if (b.pixel_mode == FT_PIXEL_MODE_MONO) coverage = (row[c / 8] >> (7 - c % 8)) & 1 ? 255 : 0;
                else coverage = row[c] * 255 / (b.num_grays - 1);
                // Rounds 0..255 to the nearest of four levels: 42 gives 0, 43 gives 1, 128 gives 2
                // and 213 gives 3.
                g.level.push_back((coverage * 3 + 127) / 255);
            }
        }
        return g;
    }

private:
    OracleFont font_;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    std::array<std::optional<uint32_t>, 256> table_{};
};

// Where a glyph goes: its bitmap column 0 lies `offset` columns right of the
// pen, and the pen moves `advance`.
struct Place {
    int offset = 0, advance = 0;
};

Place placeOf(const Glyph& g) {
    int first = INT_MAX, last = -1;
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            if (g.at(r, c) == 0) continue;
            first = std::min(first, c);
            last = std::max(last, c);
        }
    }
    // Without ink there is nothing to keep clear of the pen, so the font's own metrics stand.
    if (last < 0) return {g.left, g.advance};
    // With left -2, ink in columns 0 to 7 and an advance of 7, the ink starts 2 left of the pen.
    // The glyph moves 2 right, its offset becomes 0, and the advance is max(7, 6) + 2 = 9.
    const int moved = std::max(0, -(g.left + first));
    return {g.left + moved, std::max(g.advance, g.left + last + 1) + moved};
}

}  // namespace

Canvas renderWithFreeType(const OracleFont& font, const std::vector<TextRun>& runs, int gap) {
    Face f(font);
    std::array<Glyph, 256> glyphs;
    // Row r of a glyph lies top - r above the baseline. The maximum is taken over the whole font
    // and not just the text, so different runs share one placement.
    int ascent = INT_MIN;
    for (unsigned code = 32; code < 256; ++code) {
        glyphs[code] = f.load(code);
        const Glyph& g = glyphs[code];
        for (int r = 0; r < g.height; ++r)
            for (int c = 0; c < g.width; ++c)
                if (g.at(r, c) != 0) ascent = std::max(ascent, g.top - r);
    }
    // The colours of the levels 1/3, 2/3 and 1.
    const uint8_t colourOf[4] = {kBackground, kLightColor, kDarkColor, kInkColor};

    Canvas canvas;
    for (const TextRun& run : runs) {
        int pen = run.x;
        for (char ch : run.codes) {
            const Glyph& g = glyphs[static_cast<unsigned char>(ch)];
            if (!g.present) {
                // A missing code still costs the gap, though it has no advance of its own.
                pen += gap;
                continue;
            }
            const Place p = placeOf(g);
            for (int r = 0; r < g.height; ++r) {
                for (int c = 0; c < g.width; ++c) {
                    // The highest ink of the font lands exactly on run.y, and lower glyphs come
                    // that much further down.
                    const int x = pen + p.offset + c, y = run.y + ascent - g.top + r;
                    // Both clip limits are inclusive. Pixels without ink are skipped, so they do
                    // not erase what is already drawn.
                    if (g.at(r, c) == 0 || x < run.clipX1 || x > run.clipX2 || x < 0 || x >= kCanvasWidth) continue;
                    canvas.at(x, y) = colourOf[g.at(r, c)];
                }
            }
            pen += p.advance + gap;
        }
    }
    return canvas;
}

Canvas renderWithFreeType(const std::string& fontPath, const std::vector<TextRun>& runs, int gap) {
    return renderWithFreeType(OracleFont{fontPath, 0, false, ""}, runs, gap);
}

int inkPixels(const Canvas& canvas) {
    return static_cast<int>(std::count_if(canvas.pixels.begin(), canvas.pixels.end(), [](uint8_t p) { return p != kBackground; }));
}

}  // namespace quorvan::testing
