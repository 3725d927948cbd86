// Text rows with two bits a pixel, the faster half of the row path
// (string_rows.h) for fonts whose row words lie two bytes apart (cells 8 to
// 11 pixels wide) and glyphs that draw at most 8 columns. Sixteen glyph
// rows at a time, straight from the characters, the placement worked out on
// the way:
// - pack: the 16 row words of a glyph, cut to its drawn columns, are 16
//   lanes of 16 bits; moved to the glyph's column they are OR-ed into the
//   packed words of the 8-column groups they touch, 16 rows to a word.
//   Groups of 8 such words are then transposed into 16 rows of 64 columns:
//   two bits a pixel, the first pixel lowest, the glyph value itself (or,
//   for one-colour text, 1 where it is 1, else 0).
// - blend (packed_blend.h): each row's values become colours through the
//   16-byte palette of row_blend.h and replace the screen where they are not
//   0, 32 pixels at a time; a row's end that is not a whole block is one
//   more block ending at the row's end, its screen bytes loaded before the
//   row's first store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "text/glyph_rows.h"

namespace quorvan::text {

// Rows per pack.
inline constexpr uint32_t kPackedRows = 16;

// The widest span of visible columns drawn row by row.
inline constexpr uint32_t kMaxRowSpan = 4096;

// The packed tile of one pack: its rows lie in groups of 64 columns,
// kPackedGroupBytes apart; row r of a group begins kPackedRowOffset(r)
// bytes into it and holds 16 bytes (64 columns, 8 bytes for each 32).
inline constexpr uint32_t kPackedGroupBytes = 256;
constexpr uint32_t packedRowOffset(uint32_t row) { return (row % 8) * 32 + (row / 8) * 16; }

// Room the tile needs for a span of `width` columns: the packed rows, one
// group more for reads past the last block, and the words of the pack step.
constexpr uint32_t packedTileBytes(uint32_t width) {
    const uint32_t groups = (width + 63) / 64 + 1;
    return groups * kPackedGroupBytes + (groups * 8 + 2) * 32;
}

// Blends `count` pixels of each of `rows` packed rows into video memory,
// the last row first: packed row k (at `tile` + packedRowOffset(k)) into
// `destination` + k * destinationStride, through `palette` (palette[v] and
// palette[4 * v] are the colour of value v). Reads and writes no byte past
// `count` in any row.
using PackedBlendFunction = void (*)(uint8_t* destination, size_t destinationStride, const uint8_t* tile,
                                     uint32_t rows, uint32_t count, const uint8_t* palette);

// The font as packing a string from its characters needs it.
struct StringFont {
    const uint8_t* glyphs;
    uint32_t glyphBytes;
    uint32_t bytesPerGlyph;
    const uint8_t* advances;  // of codes 32 to 255
};

// Where a string is packed: from x, the first `leftCut` columns cut away by
// the left edge of the clip rectangle; the span from x + leftCut on, `room`
// columns up to the column just right of the clip rectangle.
struct StringPlace {
    int32_t x;
    uint32_t leftCut;
    uint32_t room;
};

// A string packed straight from its characters.
struct PackedString {
    bool packed;     // false: the string needs the general path; nothing packed
    uint32_t width;  // columns from the span's start to the end of the last glyph drawn; 0: none is drawn
};

// Packs rows firstRow .. firstRow + 15 of a string at `place` into `tile`
// (packedTileBytes(kMaxRowSpan) bytes, 32-byte aligned), each character
// advance + gap further: glyph after glyph while each draws at most 8
// columns, skipping those wholly left of the span and cutting the one that
// each edge cuts. Declines (packed false) for a visible glyph of more than
// 8 columns, a span past kMaxRowSpan columns, or characters past the right
// edge that the 16-bit wrap of x could bring back. Rows past the font's
// cell height come out as whatever lies behind.
using PackStringFunction = PackedString (*)(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                                            const StringFont& font, const StringPlace& place, uint32_t firstRow);

struct PackedRowKernel {
    const char* name;
    PackStringFunction three;  // three-colour text
    PackStringFunction one;    // one-colour text
    PackedBlendFunction blend;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the portable loops first.
std::span<const PackedRowKernel> packedRowKernels();

// The fastest supported form.
const PackedRowKernel& packedRowKernel();

}  // namespace quorvan::text
