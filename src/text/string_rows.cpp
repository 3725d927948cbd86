// Strings drawn row by row; see string_rows.h for when this path applies.
#include "text/string_rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "draw/video_memory.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "text/font_table.h"
#include "text/glyph_spread.h"
#include "text/length_string.h"

namespace quorvan::text {
namespace {

// The rows of the string are packed or spread into a tile, as many rows at
// a time as it holds, and blended afterwards, so that the blend does not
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

// The bits of a row word for `columns` columns, 0 to 16.
constexpr std::array<uint32_t, 17> makeColumnBits() {
    std::array<uint32_t, 17> bits{};
    for (uint32_t columns = 0; columns <= 16; ++columns)
        bits[columns] = columns >= 16 ? 0xFFFFFFFFu : (1u << (2u * columns)) - 1u;
    return bits;
}
inline constexpr std::array<uint32_t, 17> kColumnBits = makeColumnBits();

// The placement of the glyph of `code` with `skip` columns cut away at the
// left and `columns` drawn from `column` on.
inline PlacedGlyph placedGlyph(const GlyphCanvas& canvas, uint8_t code, uint32_t skip, uint32_t columns,
                               uint32_t column) {
    const FontHeader& header = canvas.font->header;
    const uint32_t glyphStart = static_cast<uint32_t>(code - kFirstCode) * header.bytesPerGlyph;
    const bool inside = glyphStart + (header.cellHeight - 1u) * (header.cellWidth / 4u) + 4 <= canvas.glyphBytes;
    return {glyphStart, column, kColumnBits[columns], static_cast<uint8_t>(2 * skip), static_cast<uint8_t>(columns),
            inside};
}

// Writes a placement in two 8-byte stores, where the compiler would make
// one store of every field.
inline void storePlacement(PlacedGlyph* p, uint32_t glyphStart, uint32_t column, uint32_t keep, uint32_t shift,
                           uint32_t columns, bool inside) {
    static_assert(sizeof(PlacedGlyph) == 16 && offsetof(PlacedGlyph, column) == 4 && offsetof(PlacedGlyph, keep) == 8 &&
                  offsetof(PlacedGlyph, shift) == 12 && offsetof(PlacedGlyph, columns) == 13 &&
                  offsetof(PlacedGlyph, inside) == 14);
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t first = glyphStart | (uint64_t{column} << 32);
        const uint64_t second = keep | (uint64_t{shift} << 32) | (uint64_t{columns} << 40) | (uint64_t{inside} << 48);
        std::memcpy(reinterpret_cast<uint8_t*>(p), &first, 8);
        std::memcpy(reinterpret_cast<uint8_t*>(p) + 8, &second, 8);
    } else {
        *p = {glyphStart, column, keep, static_cast<uint8_t>(shift), static_cast<uint8_t>(columns), inside};
    }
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
    const uint8_t* const advances = header.advance;

    // Columns are counted from x (modulo 2^32) until the span's start is
    // known.
    Placement result;
    uint32_t n = 0, i = 0, column = 0, widest = 0;
    if (x >= canvas.clipLeft) {
        // Columns from x up to the column just right of the right edge; a
        // glyph fits while its drawn columns end there or before.
        const int64_t room = int64_t{canvas.clipRight} - x + 1;
        for (; i < count; ++i) {
            const uint32_t code = chars[i];
            // Codes below 32 have advance 0 and, like every glyph of
            // advance 0, draw nothing.
            const uint32_t a = code >= kFirstCode ? advances[code - kFirstCode] : 0;
            const uint32_t columns = a < 16 ? a : 16;
            if (int64_t{column} + columns > room) break;
            // Every character is written to the next entry, which only a
            // visible one keeps; so the loop has no branch on the advance.
            const uint32_t glyphStart = (code - kFirstCode) * bytesPerGlyph;
            storePlacement(placed + n, glyphStart, column, kColumnBits[columns], 0, columns,
                           glyphStart + insideBytes <= glyphBytes);
            n += a != 0;
            widest = std::max(widest, a);
            column += a + gap;
        }
        // Visible glyphs start at most the widest step apart unless
        // invisible ones lie between them; either may leave columns that no
        // glyph writes.
        result.hasHoles = widest + gap > 16 || n != i;
    }

    // The rest, glyph by glyph, from the position the short loop reached.
    int16_t cx = wrap16(int32_t{x} + column);
    int32_t spanEnd = n == 0 ? x : x + static_cast<int32_t>(placed[n - 1].column + placed[n - 1].columns);
    int32_t lastStart = n == 0 ? x : x + static_cast<int32_t>(placed[n - 1].column);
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

RowForms fastestRowForms() {
    const PackedRowKernel* packed = &packedRowKernel();
#ifdef __EMSCRIPTEN__
    // In WebAssembly the portable packing loses to the spread rows (six
    // times slower for a line of 75 characters): the packed path is taken
    // only with a vector form.
    if (packed == &packedRowKernels().front()) packed = nullptr;
#endif
    return {packed, &glyphSpreadKernel(), rowBlendFunction()};
}

namespace {

// The palette of the text colours for the row blends: codes v and 4 * v
// both stand for glyph value v.
template <TextColors Colors>
void textPalette(uint8_t* palette) {
    const LibraryState& s = state();
    std::memset(palette, 0, 16);
    palette[1] = palette[4] = s.fontColor1;
    if constexpr (Colors == TextColors::kThree) {
        palette[2] = palette[8] = s.fontColor3;
        palette[3] = palette[12] = s.fontColor2;
    }
}

// The offset of the first row of a span of `width` columns from screen
// column spanStart, or false when the span cannot be drawn row by row:
// columns -1 and 0 lie 64 KB apart by the address rule, and the rows must
// lie at increasing offsets below 4 GB. Rows may share bytes where the span
// is wider than a line (the column right of the screen is the next line's
// first byte): glyph after glyph, the later glyph (further right, so on a
// higher row) wins there, and a glyph never meets itself on another row
// when lines are at least 16 bytes apart. Drawing the rows from the bottom
// up gives the same.
bool spanRows(const draw::VideoMemory& memory, int32_t spanStart, uint32_t width, int16_t y, uint32_t rows,
              uint32_t& first) {
    if (spanStart < 0 && spanStart + static_cast<int64_t>(width) > 0) return false;
    const uint32_t stride = memory.bytesPerLine();
    first = draw::pixelOffset(wrap16(spanStart), y, stride);
    if (uint64_t{first} + uint64_t{rows - 1} * stride + width > (uint64_t{1} << 32)) return false;
    return !(stride < width && stride < 16);
}

// Blends the `rowCount` packed rows of the tile to rows firstRow on of the
// span, the last first: in one call when all `rows` rows of the span lie
// wholly inside the memory, else each row cut on its own.
void blendPackedRows(const draw::VideoMemory& memory, PackedBlendFunction blend, uint32_t first, uint32_t firstRow,
                     uint32_t rowCount, uint32_t rows, uint32_t width, const uint8_t* palette) {
    const uint32_t stride = memory.bytesPerLine();
    if (uint64_t{first} + uint64_t{rows - 1} * stride + width <= memory.bytes().size()) {
        blend(memory.bytes().data() + first + size_t{firstRow} * stride, stride, tile, rowCount, width, palette);
        return;
    }
    for (uint32_t k = rowCount; k-- > 0;) {
        draw::Run run = memory.cut(first + (firstRow + k) * stride, width);
        if (run.count != 0) blend(run.pixels, 0, tile + packedRowOffset(k), 1, run.count, palette);
    }
}

// The first row of the last pack; packs go from the bottom up.
uint32_t lastPackRow(uint32_t rows) { return (rows - 1) / kPackedRows * kPackedRows; }

static_assert(packedTileBytes(kMaxRowSpan) <= kTileBytes);

// Packs straight from the characters where the kernel can; returns whether
// it drew the string (else nothing is drawn and the spread rows decide).
template <TextColors Colors>
bool drawPackedString(const GlyphCanvas& canvas, int16_t x, int16_t y, const uint8_t* chars, uint32_t count,
                      uint8_t gap, const PackedRowKernel& kernel) {
    const FontHeader& header = canvas.font->header;
    const int32_t left = canvas.clipLeft, right = canvas.clipRight;
    if (header.cellWidth / 4u != 2 || right < x || right < left) return false;
    const int32_t spanStart = x < left ? left : x;
    const StringPlace place{x, static_cast<uint32_t>(spanStart - x), static_cast<uint32_t>(right - spanStart + 1)};
    const PackStringFunction pack = Colors == TextColors::kThree ? kernel.three : kernel.one;
    const StringFont font{canvas.font->glyphs, canvas.glyphBytes, header.bytesPerGlyph, header.advance};
    const uint32_t rows = header.cellHeight;
    PackedString packed = pack(tile, chars, count, gap, font, place, lastPackRow(rows));
    if (!packed.packed) return false;
    const uint32_t width = packed.width;
    if (width == 0) return true;
    const draw::VideoMemory& memory = canvas.memory;
    uint32_t first = 0;
    if (!spanRows(memory, spanStart, width, y, rows, first)) return false;
    alignas(32) uint8_t palette[16];
    textPalette<Colors>(palette);
    for (uint32_t firstRow = lastPackRow(rows);; firstRow -= kPackedRows) {
        if (firstRow != lastPackRow(rows)) pack(tile, chars, count, gap, font, place, firstRow);
        blendPackedRows(memory, kernel.blend, first, firstRow, std::min(kPackedRows, rows - firstRow), rows, width,
                        palette);
        if (firstRow == 0) break;
    }
    return true;
}

}  // namespace

template <TextColors Colors>
bool drawStringRows(const GlyphCanvas& canvas, int16_t x, int16_t y, const uint8_t* chars, uint32_t count,
                    uint8_t gap, const RowForms& forms) {
    const FontRecord* font = canvas.font;
    if (!font) return true;  // no loaded font: no glyph draws
    const FontHeader& header = font->header;
    const uint32_t rows = header.cellHeight;
    if (rows == 0) return true;  // glyphs without rows draw nothing
    if (shownColumns(header) > 16) return false;  // the tile holds 16 columns a glyph

    if (forms.packed && drawPackedString<Colors>(canvas, x, y, chars, count, gap, *forms.packed)) return true;

    PlacedGlyph placed[kMaxTextLength];
    const Placement placement = placeGlyphs(canvas, x, chars, count, gap, placed);
    if (!placement.rowsWork) return false;
    const uint32_t placedCount = placement.count;
    if (placedCount == 0) return true;
    const int32_t spanStart = placement.spanStart;
    const uint32_t width = static_cast<uint32_t>(placement.spanEnd - spanStart);
    const draw::VideoMemory& memory = canvas.memory;
    uint32_t first = 0;
    if (!spanRows(memory, spanStart, width, y, rows, first)) return false;

    alignas(32) uint8_t palette[16];
    textPalette<Colors>(palette);
    const SpreadFont spreadFont{font->glyphs, canvas.glyphBytes, header.cellWidth / 4u};

    // Each tile row has room for the last glyph's 16 bytes past the span.
    // Columns that no glyph's 16 bytes reach (gaps wider than 16 columns
    // between glyph starts) must be 0, and stay 0 in every row.
    const uint32_t stride = memory.bytesPerLine();
    const uint32_t tileStride = (width + 16 + 31) & ~31u;
    const uint32_t chunkRows = std::min(rows, kTileBytes / tileStride);
    if (placement.hasHoles) std::memset(tile, 0, size_t{chunkRows} * tileStride);
    const GlyphSpreadFunction spreadRows = Colors == TextColors::kThree ? forms.spread->three : forms.spread->one;

    for (uint32_t end = rows; end > 0;) {
        const uint32_t rowCount = std::min(chunkRows, end);
        const uint32_t firstRow = end - rowCount;
        spreadRows(tile, tileStride, placed, placedCount, firstRow, rowCount, spreadFont);
        for (uint32_t k = rowCount; k-- > 0;) {
            draw::Run run = memory.cut(first + (firstRow + k) * stride, width);
            if (run.count != 0) forms.blend(run.pixels, tile + k * tileStride, run.count, palette);
        }
        end = firstRow;
    }
    return true;
}

template bool drawStringRows<TextColors::kThree>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*, uint32_t,
                                                  uint8_t, const RowForms&);
template bool drawStringRows<TextColors::kOne>(const GlyphCanvas&, int16_t, int16_t, const uint8_t*, uint32_t,
                                                uint8_t, const RowForms&);

}  // namespace quorvan::text
