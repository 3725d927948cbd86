// Drawing a whole string row by row instead of glyph by glyph.
//
// Two forms of rows, tried in this order:
// - packed (packed_rows.h): fonts of cells 8 to 11 columns wide, strings
//   that start inside the clip columns, glyphs of at most 8 columns. The
//   placement is worked out while the glyph rows are packed two bits a
//   pixel straight from the characters, sixteen rows at a time.
// - spread (glyph_spread.h, row_blend.h): every other font of cells up to
//   16 columns and every clipping. The glyphs are clipped once, up front;
//   their rows are spread into a tile of value rows that span the string's
//   visible columns, and each row of the tile is blended into video memory
//   as one run, cut once to the selector's memory.
// Both give the same bytes as drawing glyph after glyph only while no two
// glyphs share a column and the span is one run in memory, so the string is
// left to the per-glyph path (nothing drawn here) when
// - the font's cell is wider than 16 columns (glyphs may show more than the
//   16 columns a tile holds),
// - a glyph starts left of the end of the previous visible glyph (x wrapped
//   in 16 bits, so a later glyph may land on an earlier one),
// - the span crosses from column -1 to column 0, which the address rule
//   puts 64 KB apart,
// - the span is wider than kMaxRowSpan columns,
// - the rows would pass the 4 GB end of the 32-bit offsets, or
// - lines are closer than 16 bytes and narrower than the span.
// Rows are blended from the bottom up; see spanRows in string_rows.cpp for
// why that keeps "later glyph wins" where a span wider than a line reaches
// into the next line.
#pragma once

#include <cstdint>

#include "text/glyph_renderer.h"
#include "text/glyph_rows.h"
#include "text/glyph_spread.h"
#include "text/packed_rows.h"
#include "text/row_blend.h"

namespace quorvan::text {

// The forms the rows are drawn with: glyph rows packed two bits a pixel
// where the font and the string allow it (null: never), else spread into
// value bytes and blended.
struct RowForms {
    const PackedRowKernel* packed;
    const GlyphSpreadKernel* spread;
    RowBlendFunction blend;
};

// The fastest supported forms.
RowForms fastestRowForms();

// Draws `count` characters from x, each next one advance + gap further in
// 16-bit arithmetic, with `forms` for the rows. Returns false, with nothing
// drawn, when the string needs the per-glyph path.
template <TextColors Colors>
bool drawStringRows(const GlyphCanvas& canvas, int16_t x, int16_t y, const uint8_t* chars, uint32_t count,
                    uint8_t gap, const RowForms& forms);

extern template bool drawStringRows<TextColors::kThree>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*,
                                                         uint32_t, uint8_t, const RowForms&);
extern template bool drawStringRows<TextColors::kOne>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*,
                                                       uint32_t, uint8_t, const RowForms&);

}  // namespace quorvan::text
