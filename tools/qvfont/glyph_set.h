// The glyph-set model between the readers and the cell layout: glyphs as
// coverage bitmaps placed against a baseline, one slot per 8-bit code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvfont {

inline constexpr int kFirstCode = 32;
inline constexpr int kCodeCount = 224;  // codes 32..255

// One glyph as a reader delivers it. Coordinates are in pixels with y up:
// the bitmap's top-left pixel lies `left` columns right of the pen and its
// top row `top` rows above the baseline (row `top` - 1 sits on it).
struct SourceGlyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int advance = 0;               // pen movement in whole pixels
    std::vector<uint8_t> coverage; // width x height, 0 empty .. 255 full ink

    uint8_t at(int row, int column) const { return coverage[static_cast<size_t>(row) * width + column]; }
};

// Fonts built on one fixed cell (console fonts, the project's own source)
// say where their baseline lies in it; the layout keeps that cell whole.
struct FixedCell {
    int ascent = 0;   // rows above the baseline
    int descent = 0;  // rows below it
};

// What the layout needs: 224 glyphs, for the codes 32..255 in order.
struct GlyphSet {
    std::string name;
    std::optional<FixedCell> fixedCell;
    std::array<std::optional<SourceGlyph>, kCodeCount> glyphs;  // empty: no glyph for that code
};

}  // namespace qvfont
