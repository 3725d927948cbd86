// Spreading glyph rows into a tile of value rows, the first half of drawing
// a string row by row (string_rows.h). Each placed glyph writes, for each
// tile row, 16 value bytes from its first column: the codes of its drawn
// columns and 0 past them. A code is the glyph value v or 4 * v (the vector
// form leaves every second column scaled; row_blend.h looks both up alike).
// A plain loop and a vector form of the same; the fastest one the CPU
// supports is picked once, at the first call.
#pragma once

#include <cstdint>
#include <span>

#include "text/glyph_rows.h"

namespace quorvan::text {

// A visible glyph of a string, clipped.
struct PlacedGlyph {
    uint32_t glyphStart;  // byte of the glyph data where row 0 begins
    uint32_t column;      // first column drawn, counted from the span's start
    uint32_t keep;        // the bits of the shifted row word for the columns drawn
    uint8_t shift;        // 2 * the columns cut away at the left
    uint8_t columns;      // columns drawn, 1 to 16
    bool inside;          // every row word of the glyph lies in the glyph data
};

// The glyph data and row layout of the font the glyphs come from.
struct SpreadFont {
    const uint8_t* glyphs;
    uint32_t glyphBytes;
    uint32_t rowBytes;
};

// Spreads rows firstRow .. firstRow + rowCount - 1 of `count` glyphs into
// tile rows 0 .. rowCount - 1, `tileStride` bytes apart.
using GlyphSpreadFunction = void (*)(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed, uint32_t count,
                                     uint32_t firstRow, uint32_t rowCount, const SpreadFont& font);

struct GlyphSpreadKernel {
    const char* name;
    GlyphSpreadFunction three;  // three-colour text
    GlyphSpreadFunction one;    // one-colour text: value 1 only, the others 0
    bool supported;             // the running CPU can execute it
};

// Every form built in, the portable loop first.
std::span<const GlyphSpreadKernel> glyphSpreadKernels();

// The fastest supported form.
const GlyphSpreadKernel& glyphSpreadKernel();

}  // namespace quorvan::text
