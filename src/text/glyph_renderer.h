// The glyph renderer shared by three-colour and one-colour text.
//
// A glyph is drawn at (x, y) with as many columns as its advance width, cut
// to the columns clipX1..clipX2 (both included); all cellHeight rows are
// written from row y down. Row r of the glyph is the little-endian 32-bit
// word at its first byte, two bits per column, so columns from 16 on are
// transparent; in a cell wider than 16 columns every column of the row shows
// (a font can only hold such a cell to be seen whole), and columns past the
// row are transparent. Glyph bytes beyond the font's 224 * bytesPerGlyph bytes of
// glyph data are never read and count as 0, and every destination row is cut
// to the memory of the video selector. Clipping is settled once per glyph;
// a glyph whose row words and pixels all lie in range takes the fast path,
// eight pixels at a time, the others go pixel by pixel through the cut.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/little_endian.h"
#include "draw/video_memory.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "text/font_table.h"
#include "text/glyph_rows.h"

namespace quorvan::text {

// What a run of glyphs is drawn into and with: settled once per string.
struct GlyphCanvas {
    draw::VideoMemory memory;
    const FontRecord* font;  // null: no loaded font, nothing is drawn
    uint32_t glyphBytes;     // size of the font's glyph data
    int32_t clipLeft;        // first column text may write
    int32_t clipRight;       // last column text may write

    static GlyphCanvas current() {
        const LibraryState& s = state();
        const FontRecord* font = currentFontRecord();
        uint32_t bytes = font && font->glyphs ? glyphDataSize(font->header) : 0;
        return {draw::VideoMemory::current(), font, bytes, s.clipX1, s.clipX2};
    }
};

// The row word of glyph data that begins `at` bytes into it, with the bytes
// beyond the glyph data as 0.
inline uint32_t clampedGlyphWord(const uint8_t* glyphs, uint32_t size, uint32_t at) {
    if (at >= size) return 0;
    uint32_t word = 0;
    uint32_t available = size - at < 4 ? size - at : 4;
    for (uint32_t k = 0; k < available; ++k) word |= uint32_t{glyphs[at + k]} << (8 * k);
    return word;
}

// The glyph columns that can show: the 16 of the row word, or in a cell
// wider than 16 columns the cell's own columns (cellWidth rounded down to 4).
inline uint32_t shownColumns(const FontHeader& header) {
    const uint32_t rowColumns = header.cellWidth / 4u * 4u;
    return rowColumns > 16 ? rowColumns : 16;
}

// The columns of one glyph that the clip rectangle lets through: glyph
// columns skip .. skip + columns - 1 go to screen columns start onwards.
struct GlyphCut {
    bool visible;      // false: the glyph writes nothing
    uint32_t skip;     // glyph columns cut away at the left (below the shown columns)
    int32_t start;     // first screen column written
    uint32_t columns;  // columns written, 1..shownColumns - skip
};

// Horizontal clipping of the glyph of `code` at x, settled before any pixel.
inline GlyphCut cutGlyph(const GlyphCanvas& canvas, int16_t x, uint8_t code) {
    const FontRecord* font = canvas.font;
    if (!font || code < kFirstCode) return {};
    const FontHeader& header = font->header;
    int32_t advance = header.advance[code - kFirstCode];
    int32_t left = canvas.clipLeft;
    int32_t right = canvas.clipRight;
    if (x + advance <= left || x > right) return {};
    int32_t skip = x < left ? left - x : 0;
    int32_t start = x + skip;
    int32_t width = advance - skip;
    if (start + width - 1 > right) width = right - start + 1;
    if (width <= 0 || header.cellHeight == 0) return {};
    // Columns past the shown ones are transparent: they need no visit.
    const int32_t shown = static_cast<int32_t>(shownColumns(header));
    if (skip >= shown) return {};
    uint32_t columns = static_cast<uint32_t>(width < shown - skip ? width : shown - skip);
    return {true, static_cast<uint32_t>(skip), start, columns};
}

// The glyph columns from `column` on of the row that begins `rowStart` bytes
// into the glyph data, the first of them in the lowest two bits; 16 of them,
// with bytes beyond the glyph data as 0.
inline uint32_t glyphColumnsFrom(const uint8_t* glyphs, uint32_t size, uint32_t rowStart, uint32_t column) {
    const uint32_t at = rowStart + column / 4u;
    const uint64_t low = clampedGlyphWord(glyphs, size, at);
    const uint64_t high = clampedGlyphWord(glyphs, size, at + 4);
    return static_cast<uint32_t>((low | high << 32) >> (2u * (column % 4u)));
}

// A glyph of a cell wider than 16 columns: each row in pieces of 16 columns.
template <TextColors Colors>
void drawWideGlyph(const GlyphCanvas& canvas, const GlyphCut& cut, int16_t y, uint8_t code) {
    const FontHeader& header = canvas.font->header;
    const LibraryState& s = state();
    const GlyphInk ink{s.fontColor1, s.fontColor3, s.fontColor2};
    const WideInk wide(ink);
    const uint32_t rows = header.cellHeight;
    const uint32_t rowBytes = header.cellWidth / 4u;
    const uint32_t glyphStart = static_cast<uint32_t>(code - kFirstCode) * header.bytesPerGlyph;
    const uint8_t* glyphs = canvas.font->glyphs;
    const draw::VideoMemory& memory = canvas.memory;
    const uint32_t stride = memory.bytesPerLine();
    const uint32_t first = draw::pixelOffset(wrap16(cut.start), y, stride);
    // Fast path: each piece's 8 bytes lie in the glyph data (the last row's
    // last piece starts in its last byte) and every row in memory.
    const bool glyphInside = uint64_t{glyphStart} + uint64_t{rows} * rowBytes + 7 <= canvas.glyphBytes;
    const bool targetInside = uint64_t{first} + uint64_t{rows - 1} * stride + cut.columns <= memory.bytes().size();
    if (glyphInside && targetInside) {
        for (uint32_t r = 0; r < rows; ++r) {
            const uint8_t* row = glyphs + glyphStart + r * rowBytes;
            uint8_t* target = memory.bytes().data() + first + uint64_t{r} * stride;
            for (uint32_t done = 0; done < cut.columns; done += 16) {
                const uint32_t column = cut.skip + done;
                uint64_t bits;
                std::memcpy(&bits, row + column / 4u, 8);
                const uint32_t count = cut.columns - done < 16 ? cut.columns - done : 16;
                writeRowInside<Colors>(target + done, count, static_cast<uint32_t>(bits >> (2u * (column % 4u))), ink, wide);
            }
        }
        return;
    }
    uint32_t offset = first;
    for (uint32_t r = 0; r < rows; ++r, offset += stride) {
        const draw::Run run = memory.cut(offset, cut.columns);
        for (uint32_t done = 0; done < run.count; done += 16) {
            const uint32_t word = glyphColumnsFrom(glyphs, canvas.glyphBytes, glyphStart + r * rowBytes, cut.skip + done);
            const uint32_t count = run.count - done < 16 ? run.count - done : 16;
            writeRowInside<Colors>(run.pixels + done, count, word, ink, wide);
        }
    }
}

template <TextColors Colors>
void drawGlyph(const GlyphCanvas& canvas, int16_t x, int16_t y, uint8_t code) {
    const GlyphCut cut = cutGlyph(canvas, x, code);
    if (!cut.visible) return;
    if (cut.skip + cut.columns > 16) {
        drawWideGlyph<Colors>(canvas, cut, y, code);
        return;
    }
    const FontRecord* font = canvas.font;
    const FontHeader& header = font->header;
    const uint32_t skip = cut.skip;
    const int32_t start = cut.start;
    const uint32_t columns = cut.columns;

    const LibraryState& s = state();
    const GlyphInk ink{s.fontColor1, s.fontColor3, s.fontColor2};
    const uint32_t shift = 2u * skip;
    const uint32_t rows = header.cellHeight;
    const uint32_t rowBytes = header.cellWidth / 4u;
    const uint32_t glyphStart = static_cast<uint32_t>(code - kFirstCode) * header.bytesPerGlyph;
    const uint8_t* glyphs = font->glyphs;
    const uint32_t glyphBytes = canvas.glyphBytes;
    const bool glyphInside = glyphStart + (rows - 1) * rowBytes + 4 <= glyphBytes;

    const draw::VideoMemory& memory = canvas.memory;
    const uint32_t stride = memory.bytesPerLine();
    const uint32_t first = draw::pixelOffset(wrap16(start), y, stride);
    const uint64_t size = memory.bytes().size();
    const bool targetInside = uint64_t{first} + uint64_t{rows - 1} * stride + columns <= size;

    if (glyphInside && targetInside) {
        // Fast path: every row word and every destination pixel is in range.
        const uint8_t* source = glyphs + glyphStart;
        uint8_t* target = memory.bytes().data() + first;
        const WideInk wide(ink);
        auto eachRow = [&](auto write) {
            for (uint32_t r = 0; r < rows; ++r) {
                write(target + uint64_t{r} * stride, loadLe32(source + r * rowBytes) >> shift);
            }
        };
        // The common cells of 8 and 16 columns get rows of a width known
        // when compiling, with no loop inside.
        if (columns == 8) {
            eachRow([&](uint8_t* row, uint32_t word) { writeRowInside<Colors>(row, 8, word, ink, wide); });
        } else if (columns == 16) {
            eachRow([&](uint8_t* row, uint32_t word) { writeRowInside<Colors>(row, 16, word, ink, wide); });
        } else {
            eachRow([&](uint8_t* row, uint32_t word) { writeRowInside<Colors>(row, columns, word, ink, wide); });
        }
        return;
    }

    uint32_t offset = first;
    for (uint32_t r = 0; r < rows; ++r, offset += stride) {
        draw::Run run = memory.cut(offset, columns);
        if (run.count == 0) continue;
        uint32_t word = clampedGlyphWord(glyphs, glyphBytes, glyphStart + r * rowBytes) >> shift;
        writeRow<Colors>(run.pixels, run.count, word, ink);
    }
}

// The internal glyph routines: one character at (x, y) in the current font
// and the current text colours.
void DRAWCHAR(int16_t x, int16_t y, uint8_t code);
void DRAWCHAR2(int16_t x, int16_t y, uint8_t code);

}  // namespace quorvan::text
