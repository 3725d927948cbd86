#include "qvfont/freetype_oracle.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace quorvan::testing {

namespace {

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit Face(const std::string& path) {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0 ||
            FT_Select_Size(face, 0) != 0) {
            throw std::runtime_error("FreeType cannot open " + path);
        }
        const char *encoding = nullptr, *registry = nullptr;
        if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && strcasecmp(registry, "ISO10646") != 0 &&
            strcasecmp(registry, "ISO8859") != 0) {
            FT_Set_Charmap(face, face->charmaps[0]);
        }
    }
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // Loads the glyph of `code` as mono pixels; false when it has none.
    bool load(unsigned code) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        return index != 0 && FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0;
    }
    bool ink(int row, int column) const {
        const FT_Bitmap& b = face->glyph->bitmap;
        return (b.buffer[row * b.pitch + column / 8] >> (7 - column % 8)) & 1;
    }
};

}  // namespace

Canvas renderWithFreeType(const std::string& fontPath, const std::vector<TextRun>& runs, int gap) {
    Face f(fontPath);
    int ascent = INT_MIN, left = INT_MAX;
    for (unsigned code = 32; code < 256; ++code) {
        if (!f.load(code)) continue;
        const FT_GlyphSlot g = f.face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r) {
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                if (!f.ink(static_cast<int>(r), static_cast<int>(c))) continue;
                ascent = std::max(ascent, g->bitmap_top - static_cast<int>(r));
                left = std::min(left, g->bitmap_left + static_cast<int>(c));
            }
        }
    }
    const int shift = std::max(0, -left);

    Canvas canvas;
    for (const TextRun& run : runs) {
        int pen = run.x;
        for (char ch : run.codes) {
            const auto code = static_cast<unsigned char>(ch);
            int advance = 0;
            if (f.load(code)) {
                const FT_GlyphSlot g = f.face->glyph;
                advance = static_cast<int>((g->advance.x + 32) >> 6);
                for (unsigned r = 0; r < g->bitmap.rows; ++r) {
                    for (unsigned c = 0; c < g->bitmap.width; ++c) {
                        const int column = shift + g->bitmap_left + static_cast<int>(c);
                        const int x = pen + column, y = run.y + ascent - g->bitmap_top + static_cast<int>(r);
                        if (!f.ink(static_cast<int>(r), static_cast<int>(c)) || column >= std::min(advance, 16)) continue;
                        if (x < run.clipX1 || x > run.clipX2) continue;
                        canvas.at(x, y) = kInkColor;
                    }
                }
            }
            pen += advance + gap;
        }
    }
    return canvas;
}

}  // namespace quorvan::testing
