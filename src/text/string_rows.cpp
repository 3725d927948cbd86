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

// The rows of the string are spread into a tile of value rows, a few rows at
// a time, and blended afterwards, so that the blend does not wait for the
// stores that fill its row. Text is drawn on the client's thread only.
inline constexpr uint32_t kTileBytes = 64 * 1024;
alignas(64) uint8_t tile[kTileBytes];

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

    // Clip every glyph once and check that the glyphs follow each other.
    PlacedGlyph placed[kMaxTextLength];
    uint32_t placedCount = 0;
    int32_t spanStart = 0, spanEnd = 0, lastColumn = 0;
    bool hasHoles = false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t code = chars[i];
        const GlyphCut cut = cutGlyph(canvas, x, code);
        x = wrap16(int32_t{x} + advanceOf(font, code) + gap);
        if (!cut.visible) continue;
        if (placedCount == 0) spanStart = spanEnd = lastColumn = cut.start;
        if (cut.start < spanEnd) return false;
        spanEnd = cut.start + static_cast<int32_t>(cut.columns);
        hasHoles = hasHoles || cut.start - lastColumn > 16;
        lastColumn = cut.start;
        if (spanEnd - spanStart > static_cast<int32_t>(kMaxRowSpan)) return false;
        const uint32_t glyphStart = static_cast<uint32_t>(code - kFirstCode) * header.bytesPerGlyph;
        const bool inside = glyphStart + (rows - 1) * rowBytes + 4 <= glyphBytes;
        placed[placedCount++] = {inside ? glyphs + glyphStart : nullptr, glyphStart, 2u * cut.skip,
                                 cut.columns >= 16 ? 0xFFFFFFFFu : (1u << (2u * cut.columns)) - 1u,
                                 static_cast<uint32_t>(cut.start - spanStart)};
    }
    if (placedCount == 0) return true;
    if (spanStart < 0 && spanEnd > 0) return false;
    const uint32_t width = static_cast<uint32_t>(spanEnd - spanStart);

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
