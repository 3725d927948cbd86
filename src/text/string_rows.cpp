// Strings drawn row by row; see string_rows.h for when this path applies.
#include "text/string_rows.h"

#include <algorithm>
#include <cstring>

#include "draw/video_memory.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "text/font_table.h"
#include "text/glyph_spread.h"
#include "text/length_string.h"

namespace quorvan::text {
namespace {

// The rows of the string are spread into a tile of value rows, as many rows
// at a time as it holds, and blended afterwards, so that the blend does not
// wait for the stores that fill its row. Text is drawn on the client's
// thread only, so one tile serves every call.
inline constexpr uint32_t kTileBytes = 64 * 1024;
alignas(64) uint8_t tile[kTileBytes];

// The visible glyphs of a string, clipped, in the order of the string.
struct Placement {
    bool rowsWork = true;  // the glyphs follow each other in a span of at most kMaxRowSpan columns
    uint32_t count = 0;
    int32_t spanStart = 0, spanEnd = 0;  // screen columns of the span, its end excluded
    bool hasHoles = false;  // some columns of the span may lie beyond every glyph's 16 value bytes
};

// The bits of a row word for `columns` columns.
constexpr uint32_t columnBits(uint32_t columns) {
    return columns >= 16 ? 0xFFFFFFFFu : (1u << (2u * columns)) - 1u;
}

// The placement of the glyph of `code` with `skip` columns cut away at the
// left and `columns` drawn from `column` on.
inline PlacedGlyph placedGlyph(const GlyphCanvas& canvas, uint8_t code, uint32_t skip, uint32_t columns,
                               uint32_t column) {
    const FontHeader& header = canvas.font->header;
    const uint32_t glyphStart = static_cast<uint32_t>(code - kFirstCode) * header.bytesPerGlyph;
    const bool inside = glyphStart + (header.cellHeight - 1u) * (header.cellWidth / 4u) + 4 <= canvas.glyphBytes;
    return {inside ? canvas.font->glyphs + glyphStart : nullptr, glyphStart, 2u * skip, columnBits(columns), column};
}

// Clips every glyph of the string as cutGlyph does, x in 16-bit arithmetic.
// rowsWork comes back false when a glyph starts left of the end of the
// previous visible one or the span outgrows kMaxRowSpan columns.
//
// The leading glyphs of most strings need no clipping, and a short loop
// takes them: while x started inside the clip columns and each glyph's
// first min(a, 16) columns end inside them, every position so far is below
// 32768 (no x wrapped) and every glyph with an advance a > 0 starts at its
// x and draws those columns, uncut. The first glyph that may be cut (the one
// reaching past the right edge, say) and all after it go through cutGlyph.
Placement placeGlyphs(const GlyphCanvas& canvas, int16_t x, const uint8_t* chars, uint32_t count, uint8_t gap,
                      PlacedGlyph* placed) {
    const FontHeader& header = canvas.font->header;
    // Locals, so that the stores of the placements do not make the compiler
    // read the font header again for every character.
    const uint32_t bytesPerGlyph = header.bytesPerGlyph;
    const uint32_t insideBytes = (header.cellHeight - 1u) * (header.cellWidth / 4u) + 4;
    const uint32_t glyphBytes = canvas.glyphBytes;
    const uint8_t* const glyphs = canvas.font->glyphs;
    const uint8_t* const advances = header.advance;
    const int32_t right = canvas.clipRight;

    // Columns are counted from x (modulo 2^32) until the span's start is
    // known. Every character of the short loop is placed at the next free
    // entry, which only a visible one keeps.
    Placement result;
    uint32_t n = 0, i = 0;
    uint32_t column = 0, lastEnd = 0, lastColumn = 0, widestStep = 0;
    if (x >= canvas.clipLeft) {
        const int32_t roomRight = right - x;  // columns from x up to the right edge
        for (; i < count; ++i) {
            const uint32_t code = chars[i];
            // Codes below 32 have advance 0; their entry is never kept.
            const bool hasGlyph = code >= kFirstCode;
            const uint32_t a = hasGlyph ? advances[code - kFirstCode] : 0;
            const uint32_t columns = std::min<uint32_t>(a, 16);
            if (a != 0 && static_cast<int64_t>(column) + columns - 1 > roomRight) break;
            const uint32_t glyphStart = hasGlyph ? (code - kFirstCode) * bytesPerGlyph : 0;
            const bool inside = glyphStart + insideBytes <= glyphBytes;
            placed[n] = {inside ? glyphs + glyphStart : nullptr, glyphStart, 0, columnBits(columns), column};
            lastEnd = a != 0 ? column + columns : lastEnd;
            lastColumn = a != 0 ? column : lastColumn;
            n += a != 0;
            const uint32_t step = a + gap;
            widestStep = std::max(widestStep, step);
            column += step;
        }
        // Visible glyphs start at most the widest step apart unless
        // invisible ones lie between them; either may leave columns that no
        // glyph writes.
        result.hasHoles = widestStep > 16 || n != i;
    }

    // The rest, glyph by glyph, from the position the short loop reached.
    int16_t cx = wrap16(int32_t{x} + column);
    int32_t spanEnd = x + static_cast<int32_t>(lastEnd);
    int32_t lastStart = x + static_cast<int32_t>(lastColumn);
    for (; i < count; ++i) {
        const uint8_t code = chars[i];
        const GlyphCut cut = cutGlyph(canvas, cx, code);
        cx = wrap16(int32_t{cx} + advanceOf(canvas.font, code) + gap);
        if (!cut.visible) continue;
        if (n == 0) spanEnd = lastStart = cut.start;
        if (cut.start < spanEnd) {
            result.rowsWork = false;
            return result;
        }
        result.hasHoles = result.hasHoles || cut.start - lastStart > 16;
        spanEnd = cut.start + static_cast<int32_t>(cut.columns);
        lastStart = cut.start;
        placed[n++] = placedGlyph(canvas, code, cut.skip, cut.columns, static_cast<uint32_t>(cut.start - x));
    }
    if (n == 0) return result;

    // Columns from the span's start: the first visible glyph's.
    const uint32_t lead = placed[0].column;
    if (lead != 0)
        for (uint32_t g = 0; g < n; ++g) placed[g].column -= lead;
    result.count = n;
    result.spanStart = x + static_cast<int32_t>(lead);  // lead may stand for a negative distance
    result.spanEnd = spanEnd;
    result.rowsWork = int64_t{spanEnd} - result.spanStart <= int64_t{kMaxRowSpan};
    return result;
}

}  // namespace

template <TextColors Colors>
bool drawStringRows(const GlyphCanvas& canvas, int16_t x, int16_t y, const uint8_t* chars, uint32_t count,
                    uint8_t gap, const GlyphSpreadKernel& spread, RowBlendFunction blend) {
    const FontRecord* font = canvas.font;
    if (!font) return true;  // no loaded font: no glyph draws
    const FontHeader& header = font->header;
    const uint32_t rows = header.cellHeight;
    const uint32_t rowBytes = header.cellWidth / 4u;
    const uint8_t* glyphs = font->glyphs;
    const uint32_t glyphBytes = canvas.glyphBytes;
    if (rows == 0) return true;  // glyphs without rows draw nothing
    if (shownColumns(header) > 16) return false;  // the tile holds 16 columns a glyph

    PlacedGlyph placed[kMaxTextLength];
    const Placement placement = placeGlyphs(canvas, x, chars, count, gap, placed);
    if (!placement.rowsWork) return false;
    const uint32_t placedCount = placement.count;
    if (placedCount == 0) return true;
    const int32_t spanStart = placement.spanStart;
    if (spanStart < 0 && placement.spanEnd > 0) return false;
    const uint32_t width = static_cast<uint32_t>(placement.spanEnd - spanStart);
    const bool hasHoles = placement.hasHoles;

    const draw::VideoMemory& memory = canvas.memory;
    const uint32_t stride = memory.bytesPerLine();
    const uint32_t first = draw::pixelOffset(wrap16(spanStart), y, stride);
    // Rows at increasing offsets below 4 GB. Rows may share bytes where the
    // span is wider than a line (the column right of the screen is the next
    // line's first byte): glyph after glyph, the later glyph (further right,
    // so on a higher row) wins there, and a glyph never meets itself on
    // another row when lines are at least 16 bytes apart. Drawing the rows
    // from the bottom up gives the same.
    if (uint64_t{first} + uint64_t{rows - 1} * stride + width > (uint64_t{1} << 32)) return false;
    if (stride < width && stride < 16) return false;

    const LibraryState& s = state();
    alignas(32) uint8_t palette[16] = {};
    // Codes v and 4 * v both stand for glyph value v.
    palette[1] = palette[4] = s.fontColor1;
    if constexpr (Colors == TextColors::kThree) {
        palette[2] = palette[8] = s.fontColor3;
        palette[3] = palette[12] = s.fontColor2;
    }
    // Each tile row has room for the last glyph's 16 bytes past the span.
    // Columns that no glyph's 16 bytes reach (gaps wider than 16 columns
    // between glyph starts) must be 0, and stay 0 in every row.
    const uint32_t tileStride = (width + 16 + 31) & ~31u;
    const uint32_t chunkRows = std::min(rows, kTileBytes / tileStride);
    if (hasHoles) std::memset(tile, 0, size_t{chunkRows} * tileStride);
    const SpreadFont spreadFont{glyphs, glyphBytes, rowBytes};
    const GlyphSpreadFunction spreadRows = Colors == TextColors::kThree ? spread.three : spread.one;

    for (uint32_t end = rows; end > 0;) {
        const uint32_t rowCount = std::min(chunkRows, end);
        const uint32_t firstRow = end - rowCount;
        spreadRows(tile, tileStride, placed, placedCount, firstRow, rowCount, spreadFont);
        for (uint32_t k = rowCount; k-- > 0;) {
            draw::Run run = memory.cut(first + (firstRow + k) * stride, width);
            if (run.count != 0) blend(run.pixels, tile + k * tileStride, run.count, palette);
        }
        end = firstRow;
    }
    return true;
}

template bool drawStringRows<TextColors::kThree>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*, uint32_t,
                                                  uint8_t, const GlyphSpreadKernel&, RowBlendFunction);
template bool drawStringRows<TextColors::kOne>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*, uint32_t,
                                                uint8_t, const GlyphSpreadKernel&, RowBlendFunction);

}  // namespace quorvan::text
