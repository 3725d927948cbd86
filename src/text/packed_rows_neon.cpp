// Packing text rows in NEON registers, by the plan of the AVX2 form: the 16
// row words of a glyph are two registers of 16-bit lanes, cut to the drawn
// columns and moved to the glyph's column with a shift by its column within
// the word; the word of the glyph's first column and the one after it stay
// in registers until a glyph starts further on. Groups of 8 words become
// 16 rows by an 8 x 8 transpose of 16-bit lanes for rows 0-7 and another
// for rows 8-15.
#include "text/packed_rows_neon.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

#include <cstddef>

#include "text/glyph_renderer.h"
#include "text/string_walk.h"

namespace quorvan::text {
namespace {

using namespace packing;

// The 16 rows of one word: rows 0-7 and rows 8-15.
struct Word {
    uint16x8_t low, high;
};

inline Word zeroWord() { return {vdupq_n_u16(0), vdupq_n_u16(0)}; }

inline Word loadWord(const uint8_t* p) {
    return {vreinterpretq_u16_u8(vld1q_u8(p)), vreinterpretq_u16_u8(vld1q_u8(p + 16))};
}

inline void storeWord(uint8_t* p, Word w) {
    vst1q_u8(p, vreinterpretq_u8_u16(w.low));
    vst1q_u8(p + 16, vreinterpretq_u8_u16(w.high));
}

inline Word orWords(Word a, Word b) { return {vorrq_u16(a.low, b.low), vorrq_u16(a.high, b.high)}; }

// Every lane shifted left by `count` bits, right for a negative count; a
// count of 16 or more either way gives 0.
inline Word shifted(Word w, int count) {
    const int16x8_t by = vdupq_n_s16(static_cast<int16_t>(count));
    return {vshlq_u16(w.low, by), vshlq_u16(w.high, by)};
}

// Eight rows of words k .. k + 7 (one register each) into eight rows of 8
// words, row j to `rows` + 32 j: pairs of words, then fours, then all eight,
// as the unpacks of the AVX2 form.
inline void transposeEight(const uint16x8_t a[8], uint8_t* rows) {
    const uint16x8_t t0 = vzip1q_u16(a[0], a[1]), t1 = vzip2q_u16(a[0], a[1]);
    const uint16x8_t t2 = vzip1q_u16(a[2], a[3]), t3 = vzip2q_u16(a[2], a[3]);
    const uint16x8_t t4 = vzip1q_u16(a[4], a[5]), t5 = vzip2q_u16(a[4], a[5]);
    const uint16x8_t t6 = vzip1q_u16(a[6], a[7]), t7 = vzip2q_u16(a[6], a[7]);
    auto zip32 = [](uint16x8_t x, uint16x8_t y, bool high) {
        const uint32x4_t x32 = vreinterpretq_u32_u16(x), y32 = vreinterpretq_u32_u16(y);
        return high ? vzip2q_u32(x32, y32) : vzip1q_u32(x32, y32);
    };
    const uint32x4_t u0 = zip32(t0, t2, false), u1 = zip32(t0, t2, true);
    const uint32x4_t u2 = zip32(t1, t3, false), u3 = zip32(t1, t3, true);
    const uint32x4_t u4 = zip32(t4, t6, false), u5 = zip32(t4, t6, true);
    const uint32x4_t u6 = zip32(t5, t7, false), u7 = zip32(t5, t7, true);
    auto store = [rows](int j, uint32x4_t x, uint32x4_t y, bool high) {
        const uint64x2_t x64 = vreinterpretq_u64_u32(x), y64 = vreinterpretq_u64_u32(y);
        vst1q_u8(rows + 32 * j, vreinterpretq_u8_u64(high ? vzip2q_u64(x64, y64) : vzip1q_u64(x64, y64)));
    };
    store(0, u0, u4, false);
    store(1, u0, u4, true);
    store(2, u1, u5, false);
    store(3, u1, u5, true);
    store(4, u2, u6, false);
    store(5, u2, u6, true);
    store(6, u3, u7, false);
    store(7, u3, u7, true);
}

// Words k .. k + 7 into the 16 rows of their group: rows 0-7 at 32 j, rows
// 8-15 16 bytes after them (packedRowOffset).
inline void transposeGroup(const uint8_t* words, uint8_t* group) {
    uint16x8_t low[8], high[8];
    for (int k = 0; k < 8; ++k) {
        const Word w = loadWord(words + k * kWordBytes);
        low[k] = w.low;
        high[k] = w.high;
    }
    transposeEight(low, group);
    transposeEight(high, group + 16);
}

// The words of a pack in the making, as the AVX2 form's window: glyphs
// only move right, the current glyph's first word and the next stay in
// registers, words no glyph touches are stored as 0.
struct NeonWindow {
    uint8_t* slot;
    Word current, next;

    void add(uint8_t* words, Word rows, uint32_t column) {
        uint8_t* const glyphSlot = words + size_t{column / 8} * kWordBytes;
        if (glyphSlot != slot) {
            storeWord(slot, current);
            if (glyphSlot == slot + kWordBytes) [[likely]] {
                current = next;
            } else {
                storeWord(slot + kWordBytes, next);
                for (uint8_t* between = slot + 2 * kWordBytes; between < glyphSlot; between += kWordBytes)
                    storeWord(between, zeroWord());
                current = zeroWord();
            }
            next = zeroWord();
            slot = glyphSlot;
        }
        const int within = static_cast<int>(2 * (column % 8));
        current = orWords(current, shifted(rows, within));
        next = orWords(next, shifted(rows, within - 16));
    }

    void finish(uint8_t* words, uint8_t* tile, uint32_t width) {
        storeWord(slot, current);
        storeWord(slot + kWordBytes, next);
        const uint32_t groups = groupsOf(width);
        for (uint8_t* after = slot + 2 * kWordBytes; after < words + groups * 8 * kWordBytes; after += kWordBytes)
            storeWord(after, zeroWord());
        for (uint32_t group = 0; group < groups; ++group)
            transposeGroup(words + group * 8 * kWordBytes, tile + group * kPackedGroupBytes);
    }
};

// The 16 row words from `at` bytes into the glyph data on, bytes beyond the
// glyph data as 0.
inline Word clampedGlyphRows(const uint8_t* glyphs, uint32_t glyphBytes, size_t at) {
    if (at + kWordBytes <= glyphBytes) [[likely]]
        return loadWord(glyphs + at);
    uint16_t rows[kPackedRows];
    for (uint32_t r = 0; r < kPackedRows; ++r)
        rows[r] = static_cast<uint16_t>(clampedGlyphWord(glyphs, glyphBytes, static_cast<uint32_t>(at) + 2 * r));
    return {vld1q_u16(rows), vld1q_u16(rows + 8)};
}

// Safe: row firstRow of every glyph and the 15 after it lie in the glyph
// data, so its 32 bytes are read at once.
template <TextColors Colors, bool Safe>
struct NeonPacker {
    uint8_t* tile;
    uint8_t* words;
    const uint8_t* glyphs;  // from row firstRow of glyph 32 on when Safe
    uint32_t glyphBytes;
    uint32_t rowStart;  // 2 * firstRow when not Safe, else 0
    size_t bytesPerGlyph;
    NeonWindow window;

    void put(uint32_t code, uint32_t columns, uint32_t column, uint32_t skip) {
        const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
        Word rows = Safe ? loadWord(glyphs + at) : clampedGlyphRows(glyphs, glyphBytes, at + rowStart);
        rows = shifted(rows, -static_cast<int>(2 * skip));
        const uint16x8_t keep = vdupq_n_u16(static_cast<uint16_t>((1u << (2 * columns)) - 1u));
        rows = {vandq_u16(rows.low, keep), vandq_u16(rows.high, keep)};
        if constexpr (Colors == TextColors::kOne) {
            const uint16x8_t ones = vdupq_n_u16(0x5555);
            rows = {vandq_u16(vbicq_u16(rows.low, vshrq_n_u16(rows.low, 1)), ones),
                    vandq_u16(vbicq_u16(rows.high, vshrq_n_u16(rows.high, 1)), ones)};
        }
        window.add(words, rows, column);
    }

    void finish(uint32_t width) { window.finish(words, tile, width); }
};

template <TextColors Colors, bool Narrow, bool Safe>
__attribute__((noinline)) PackedString packWalked(uint8_t* tile, uint8_t* words, const uint8_t* chars,
                                                  uint32_t count, uint32_t gap, const StringFont& font,
                                                  const StringPlace& place, uint32_t firstRow) {
    NeonPacker<Colors, Safe> packer{tile,
                                    words,
                                    Safe ? font.glyphs + 2 * firstRow : font.glyphs,
                                    font.glyphBytes,
                                    Safe ? 0 : 2 * firstRow,
                                    font.bytesPerGlyph,
                                    {words, zeroWord(), zeroWord()}};
    return packString<Narrow>(packer, chars, count, gap, font, place);
}

// The largest advance of the font.
inline uint32_t widestAdvance(const uint8_t* advances) {
    uint8x16_t widest = vld1q_u8(advances);
    for (uint32_t at = 16; at < kGlyphCount; at += 16) widest = vmaxq_u8(widest, vld1q_u8(advances + at));
    return vmaxvq_u8(widest);
}

}  // namespace

template <TextColors Colors>
PackedString packStringNeon(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                            const StringFont& font, const StringPlace& place, uint32_t firstRow) {
    uint8_t* const words = wordsOf(tile);
    const bool safe = 2 * firstRow + kWordBytes <= font.bytesPerGlyph;
    if (safe && widestAdvance(font.advances) <= kMostColumns)
        return packWalked<Colors, true, true>(tile, words, chars, count, gap, font, place, firstRow);
    return packWalked<Colors, false, false>(tile, words, chars, count, gap, font, place, firstRow);
}

template PackedString packStringNeon<TextColors::kThree>(uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                                         const StringFont&, const StringPlace&, uint32_t);
template PackedString packStringNeon<TextColors::kOne>(uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                                       const StringFont&, const StringPlace&, uint32_t);

}  // namespace quorvan::text
#endif
