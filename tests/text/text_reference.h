// What text must leave in memory, written pixel by pixel from the rules of
// the text routines, without any of the renderer's shortcuts. Tests compare
// the library's output with it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvan::testing {

struct ReferenceFont {
    std::span<const uint8_t> header;  // 240 bytes
    std::span<const uint8_t> glyphs;  // the glyph data; bytes beyond read as 0
};

struct ReferenceText {
    bool threeColors = true;
    uint8_t color1 = 0, color2 = 0, color3 = 0;
    uint8_t gap = 1;
    int32_t clipX1 = 0, clipX2 = 0;
    uint32_t bytesPerLine = 0;
};

// Columns a glyph can show: 16, or all of a cell wider than 16 columns.
inline uint32_t referenceShownColumns(const ReferenceFont& font) {
    uint32_t rowColumns = font.header[12] / 4u * 4u;
    return rowColumns > 16 ? rowColumns : 16;
}

// Value (0..3) of glyph column `column` in row `row` of `code`: bits 2j and
// 2j + 1 of the row's little-endian bytes, 0 past the shown columns.
inline uint32_t referenceGlyphValue(const ReferenceFont& font, uint8_t code, uint32_t row, uint32_t column) {
    if (column >= referenceShownColumns(font)) return 0;
    uint32_t rowBytes = font.header[12] / 4u;
    uint64_t index = uint64_t{code - 32u} * font.header[15] + uint64_t{row} * rowBytes + column / 4;
    uint32_t byte = index < font.glyphs.size() ? font.glyphs[index] : 0;
    return (byte >> (2 * (column % 4))) & 3u;
}

// Draws `text` (characters without the length byte) into the first `limit`
// bytes of `memory`, the memory that the video selector covers.
inline void referenceDraw(std::vector<uint8_t>& memory, uint64_t limit, const ReferenceFont* font,
                          const ReferenceText& t, int16_t x, int16_t y, const std::vector<uint8_t>& text) {
    int32_t cx = x;
    for (uint8_t code : text) {
        uint32_t advance = font && code >= 32 ? font->header[16 + code - 32] : 0;
        if (font && code >= 32) {
            uint32_t rows = font->header[13];
            // Screen column of glyph column j is cx + j; it is written when it
            // lies in clipX1..clipX2.
            int32_t start = cx < t.clipX1 ? t.clipX1 : cx;
            // Columns past the shown ones are transparent and change nothing.
            for (uint32_t j = 0; j < advance && j < referenceShownColumns(*font); ++j) {
                int32_t column = cx + static_cast<int32_t>(j);
                if (column < t.clipX1 || column > t.clipX2) continue;
                uint32_t i = static_cast<uint32_t>(column - start);
                uint32_t first = uint32_t{static_cast<uint16_t>(y)} * (t.bytesPerLine & 0xFFFF) +
                                 static_cast<uint16_t>(start);
                for (uint32_t r = 0; r < rows; ++r) {
                    uint32_t value = referenceGlyphValue(*font, code, r, j);
                    // Rows start at 32-bit offsets; a row's pixels follow its start.
                    uint32_t rowStart = first + r * t.bytesPerLine;
                    uint64_t at = uint64_t{rowStart} + i;
                    if (at >= limit || at >= memory.size()) continue;
                    if (value == 1) memory[at] = t.color1;
                    if (t.threeColors && value == 2) memory[at] = t.color3;
                    if (t.threeColors && value == 3) memory[at] = t.color2;
                }
            }
        }
        cx = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(cx + advance + t.gap) & 0xFFFF));
    }
}

}  // namespace quorvan::testing
