// Packed text rows: the portable loops and an AVX2 form.
//
// Tile layout: the packed rows first, in groups of 64 columns; behind them
// the words of the pack step, one per 8 columns, each the 16 rows of those
// columns as 16-bit lanes (32 bytes). Both forms give the same bytes for
// every row and column of the span.
#include "text/packed_rows.h"

#include <cstring>

#include "base/cpu_features.h"
#include "base/little_endian.h"
#include "base/small_blocks.h"
#include "text/font_table.h"
#include "text/glyph_renderer.h"

#ifdef QUORVAN_X86
#include <immintrin.h>
#endif

namespace quorvan::text {
namespace {

constexpr uint32_t kWordBytes = 32;  // one word of the pack step: 16 rows of 8 columns

uint32_t groupsOf(uint32_t width) { return (width + 63) / 64; }

uint8_t* wordsOf(uint8_t* tile, uint32_t width) { return tile + (groupsOf(width) + 1) * kPackedGroupBytes; }

// The row word of glyph row `r` cut for the glyph: its low 16 bits are all
// a packable glyph draws from.
template <TextColors Colors>
inline uint16_t packedRowWord(const PlacedGlyph& p, uint32_t r, const SpreadFont& font) {
    uint32_t word = clampedGlyphWord(font.glyphs, font.glyphBytes, p.glyphStart + r * font.rowBytes);
    word = (word >> p.shift) & p.keep & 0xFFFFu;
    if constexpr (Colors == TextColors::kOne) word = word & ~(word >> 1) & 0x5555u;
    return static_cast<uint16_t>(word);
}

// The 16-bit word of `row` and 8-column word `k` in the packed rows.
inline uint8_t* packedWord(uint8_t* tile, uint32_t row, uint32_t k) {
    return tile + (k / 8) * kPackedGroupBytes + packedRowOffset(row) + (k % 8) * 2;
}

template <TextColors Colors>
void packPortable(uint8_t* tile, const PlacedGlyph* placed, uint32_t count, uint32_t firstRow, uint32_t width,
                  const SpreadFont& font) {
    uint8_t* words = wordsOf(tile, width);
    const uint32_t wordCount = groupsOf(width) * 8;
    std::memset(words, 0, size_t{wordCount + 2} * kWordBytes);
    for (uint32_t g = 0; g < count; ++g) {
        const PlacedGlyph& p = placed[g];
        const uint32_t k = p.column / 8, at = 2 * (p.column % 8);
        for (uint32_t r = 0; r < kPackedRows; ++r) {
            const uint32_t word = packedRowWord<Colors>(p, firstRow + r, font);
            uint8_t* low = words + k * kWordBytes + 2 * r;
            uint8_t* high = low + kWordBytes;
            storeLe16(low, static_cast<uint16_t>(loadLe16(low) | (word << at)));
            storeLe16(high, static_cast<uint16_t>(loadLe16(high) | (word >> (16 - at))));
        }
    }
    // Word k, row r to row r, word k.
    for (uint32_t k = 0; k < wordCount; ++k)
        for (uint32_t r = 0; r < kPackedRows; ++r)
            std::memcpy(packedWord(tile, r, k), words + k * kWordBytes + 2 * r, 2);
}

// The 64 bits of 32 pixels from pixel `first` of a packed row.
inline uint64_t packedBits(const uint8_t* row, uint32_t first) {
    auto block = [row](uint32_t b) {
        uint64_t bits;
        std::memcpy(&bits, row + (b / 2) * kPackedGroupBytes + (b % 2) * 8, 8);
        return bits;
    };
    const uint32_t b = first / 32, shift = 2 * (first % 32);
    const uint64_t low = block(b);
    return shift == 0 ? low : (low >> shift) | (block(b + 1) << (64 - shift));
}

void blendPackedPortable(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                         uint32_t count, const uint8_t* palette) {
    for (uint32_t k = rows; k-- > 0;) {
        const uint8_t* row = tile + packedRowOffset(k);
        uint8_t* to = destination + k * destinationStride;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t value = static_cast<uint32_t>(packedBits(row, i) & 3u);
            if (value != 0) to[i] = palette[value];
        }
    }
}

#ifdef QUORVAN_X86

// ---- Pack ----------------------------------------------------------------

// Sixteen row words of a glyph, rows firstRow on, in 16-bit lanes.
template <TextColors Colors>
__attribute__((target("avx2"))) inline __m256i glyphRows(const PlacedGlyph& p, uint32_t firstRow,
                                                         const SpreadFont& font) {
    const uint32_t at = p.glyphStart + 2 * firstRow;
    __m256i rows;
    if (at + kWordBytes <= font.glyphBytes) {
        rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(font.glyphs + at));
    } else {
        alignas(32) uint16_t words[kPackedRows];
        for (uint32_t r = 0; r < kPackedRows; ++r)
            words[r] = static_cast<uint16_t>(clampedGlyphWord(font.glyphs, font.glyphBytes, at + 2 * r));
        rows = _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
    }
    rows = _mm256_and_si256(_mm256_srl_epi16(rows, _mm_cvtsi32_si128(static_cast<int>(p.shift))),
                            _mm256_set1_epi16(static_cast<int16_t>(p.keep & 0xFFFFu)));
    if constexpr (Colors == TextColors::kOne)
        rows = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi16(rows, 1), rows), _mm256_set1_epi16(0x5555));
    return rows;
}

__attribute__((target("avx2"))) inline __m256i loadWord(const uint8_t* words, int k) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(words + k * kWordBytes));
}

__attribute__((target("avx2"))) inline void storeRows(uint8_t* group, int j, __m256i rows) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(group + j * 32), rows);
}

// Words k .. k + 7 (16 rows each, lane 0 rows 0-7, lane 1 rows 8-15) into
// 16 rows of 8 words: an 8 x 8 transpose of 16-bit lanes in each 128-bit
// lane, so register j holds row j in lane 0 and row j + 8 in lane 1.
__attribute__((target("avx2"))) inline void transposeGroup(const uint8_t* words, uint8_t* group) {
    const __m256i a0 = loadWord(words, 0), a1 = loadWord(words, 1), a2 = loadWord(words, 2), a3 = loadWord(words, 3);
    const __m256i a4 = loadWord(words, 4), a5 = loadWord(words, 5), a6 = loadWord(words, 6), a7 = loadWord(words, 7);
    // Pairs of words, then fours, then all eight, row by row.
    const __m256i t0 = _mm256_unpacklo_epi16(a0, a1), t1 = _mm256_unpackhi_epi16(a0, a1);
    const __m256i t2 = _mm256_unpacklo_epi16(a2, a3), t3 = _mm256_unpackhi_epi16(a2, a3);
    const __m256i t4 = _mm256_unpacklo_epi16(a4, a5), t5 = _mm256_unpackhi_epi16(a4, a5);
    const __m256i t6 = _mm256_unpacklo_epi16(a6, a7), t7 = _mm256_unpackhi_epi16(a6, a7);
    const __m256i u0 = _mm256_unpacklo_epi32(t0, t2), u1 = _mm256_unpackhi_epi32(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi32(t1, t3), u3 = _mm256_unpackhi_epi32(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi32(t4, t6), u5 = _mm256_unpackhi_epi32(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi32(t5, t7), u7 = _mm256_unpackhi_epi32(t5, t7);
    storeRows(group, 0, _mm256_unpacklo_epi64(u0, u4));
    storeRows(group, 1, _mm256_unpackhi_epi64(u0, u4));
    storeRows(group, 2, _mm256_unpacklo_epi64(u1, u5));
    storeRows(group, 3, _mm256_unpackhi_epi64(u1, u5));
    storeRows(group, 4, _mm256_unpacklo_epi64(u2, u6));
    storeRows(group, 5, _mm256_unpackhi_epi64(u2, u6));
    storeRows(group, 6, _mm256_unpacklo_epi64(u3, u7));
    storeRows(group, 7, _mm256_unpackhi_epi64(u3, u7));
}

__attribute__((target("avx2"))) inline void storeWord(uint8_t* words, uint32_t k, __m256i rows) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(words + k * kWordBytes), rows);
}

// Tables for packing from the characters: the 16-bit lanes that keep the
// first c columns.
struct StringTables {
    uint16_t keep[9][16];
};

constexpr StringTables makeStringTables() {
    StringTables t{};
    for (uint32_t c = 0; c <= 8; ++c)
        for (uint32_t lane = 0; lane < 16; ++lane) t.keep[c][lane] = static_cast<uint16_t>((1u << (2 * c)) - 1);
    return t;
}
alignas(32) constexpr StringTables kStringTables = makeStringTables();

// Shift counts that move a glyph's 16-bit row words w columns on: left by
// 2 w for the part within the word, right by 16 - 2 w for the part that
// spills into the next (none for w = 0; 16-bit lanes shifted by 16 or more
// become 0).
struct MoveCounts {
    alignas(16) uint64_t within[8][2];
    alignas(16) uint64_t spill[8][2];
};

constexpr MoveCounts makeMoveCounts() {
    MoveCounts t{};
    for (uint32_t w = 0; w < 8; ++w) {
        t.within[w][0] = 2 * w;
        t.spill[w][0] = 16 - 2 * w;
    }
    return t;
}
constexpr MoveCounts kMoveCounts = makeMoveCounts();

__attribute__((target("avx2"))) inline __m256i movedWithin(__m256i rows, uint32_t columns) {
    return _mm256_sll_epi16(rows, _mm_load_si128(reinterpret_cast<const __m128i*>(kMoveCounts.within[columns])));
}

__attribute__((target("avx2"))) inline __m256i movedSpill(__m256i rows, uint32_t columns) {
    return _mm256_srl_epi16(rows, _mm_load_si128(reinterpret_cast<const __m128i*>(kMoveCounts.spill[columns])));
}

// The 16 row words of the glyph that starts `at` bytes into the glyph
// data (rows firstRow on), cut to `columns` (at most 8) columns.
template <TextColors Colors>
__attribute__((target("avx2"))) inline __m256i stringGlyphRows(const uint8_t* glyphs, uint32_t glyphBytes,
                                                               uint32_t at, uint32_t columns) {
    __m256i rows;
    if (at + kWordBytes <= glyphBytes) [[likely]] {
        rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at));
    } else {
        alignas(32) uint16_t words[kPackedRows];
        for (uint32_t r = 0; r < kPackedRows; ++r)
            words[r] = static_cast<uint16_t>(clampedGlyphWord(glyphs, glyphBytes, at + 2 * r));
        rows = _mm256_load_si256(reinterpret_cast<const __m256i*>(words));
    }
    rows = _mm256_and_si256(rows, _mm256_load_si256(reinterpret_cast<const __m256i*>(kStringTables.keep[columns])));
    if constexpr (Colors == TextColors::kOne)
        rows = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi16(rows, 1), rows), _mm256_set1_epi16(0x5555));
    return rows;
}

// Glyph values 2 and 3 dropped for one-colour text.
template <TextColors Colors>
__attribute__((target("avx2"))) inline __m256i oneColourRows(__m256i rows) {
    if constexpr (Colors == TextColors::kOne)
        rows = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi16(rows, 1), rows), _mm256_set1_epi16(0x5555));
    return rows;
}

// Whether x wraps past 32767 before the characters after `i` end, so that
// some of them could come back into the clip columns from the left.
inline bool laterCharactersWrap(const uint8_t* chars, uint32_t i, uint32_t count, uint32_t gap,
                                const uint8_t* advances, int64_t next) {
    for (uint32_t j = i + 1; j < count; ++j) {
        if (next > INT16_MAX) return true;
        next += (chars[j] >= kFirstCode ? advances[chars[j] - kFirstCode] : 0) + gap;
    }
    return false;
}

// The words of a pack in the making: the glyphs follow each other from left
// to right, so the words they touch only move right. The word of the
// current glyph's first column and the one after it stay in registers and
// are stored when a glyph starts further on; words that no glyph touches
// are stored as 0.
struct PackWindow {
    uint8_t* words;
    __m256i current, next;
    uint32_t k;
};

// ORs the 16 row words of a glyph into the words from `column` on.
__attribute__((target("avx2"))) inline void packGlyphRows(PackWindow& w, __m256i rows, uint32_t column) {
    const uint32_t glyphWord = column / 8, within = column % 8;
    if (glyphWord != w.k) {
        storeWord(w.words, w.k, w.current);
        if (glyphWord == w.k + 1) [[likely]] {
            w.current = w.next;
        } else {
            storeWord(w.words, w.k + 1, w.next);
            for (uint32_t between = w.k + 2; between < glyphWord; ++between)
                storeWord(w.words, between, _mm256_setzero_si256());
            w.current = _mm256_setzero_si256();
        }
        w.next = _mm256_setzero_si256();
        w.k = glyphWord;
    }
    w.current = _mm256_or_si256(w.current, movedWithin(rows, within));
    w.next = _mm256_or_si256(w.next, movedSpill(rows, within));
}

// Stores the last words and transposes the groups of a span of `width`
// columns into packed rows.
__attribute__((target("avx2"))) inline void finishPack(PackWindow& w, uint8_t* tile, uint32_t width) {
    storeWord(w.words, w.k, w.current);
    storeWord(w.words, w.k + 1, w.next);
    const uint32_t groups = groupsOf(width);
    for (uint32_t after = w.k + 2; after < groups * 8; ++after) storeWord(w.words, after, _mm256_setzero_si256());
    for (uint32_t group = 0; group < groups; ++group)
        transposeGroup(w.words + group * 8 * kWordBytes, tile + group * kPackedGroupBytes);
}

template <TextColors Colors>
__attribute__((target("avx2"))) void packAvx2(uint8_t* tile, const PlacedGlyph* placed, uint32_t count,
                                              uint32_t firstRow, uint32_t width, const SpreadFont& font) {
    PackWindow w{wordsOf(tile, width), _mm256_setzero_si256(), _mm256_setzero_si256(), 0};
    for (uint32_t g = 0; g < count; ++g)
        packGlyphRows(w, glyphRows<Colors>(placed[g], firstRow, font), placed[g].column);
    finishPack(w, tile, width);
}

// The smallest and the largest advance of the font.
struct AdvanceRange {
    uint32_t narrowest, widest;
};

// The smallest (or largest) of the 32 bytes.
__attribute__((target("avx2"))) inline uint32_t extremeByte(__m256i v, bool largest) {
    __m128i m = largest ? _mm_max_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1))
                        : _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    for (int bytes = 8; bytes >= 1; bytes /= 2) {
        const __m128i shifted = bytes == 8   ? _mm_srli_si128(m, 8)
                                : bytes == 4 ? _mm_srli_si128(m, 4)
                                : bytes == 2 ? _mm_srli_si128(m, 2)
                                             : _mm_srli_si128(m, 1);
        m = largest ? _mm_max_epu8(m, shifted) : _mm_min_epu8(m, shifted);
    }
    return static_cast<uint32_t>(_mm_cvtsi128_si32(m)) & 0xFFu;
}

__attribute__((target("avx2"))) inline AdvanceRange advanceRange(const uint8_t* advances) {
    __m256i widest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(advances)), narrowest = widest;
    for (uint32_t at = 32; at < kGlyphCount; at += 32) {
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(advances + at));
        widest = _mm256_max_epu8(widest, next);
        narrowest = _mm256_min_epu8(narrowest, next);
    }
    return {extremeByte(narrowest, false), extremeByte(widest, true)};
}

// The 16 row words of the glyph of `code`, rows from `glyphs` on, cut by
// `keep`; its 32 bytes lie in the glyph data.
__attribute__((target("avx2"))) inline __m256i keptRows(const uint8_t* glyphs, size_t bytesPerGlyph, uint32_t code,
                                                        __m256i keep) {
    const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
    return _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at)), keep);
}

// Whether no character is below 32 (those have no glyph and advance 0).
// Without an early exit, so that the compiler can test many at a time.
__attribute__((target("avx2"))) inline bool allPrintable(const uint8_t* chars, uint32_t count) {
    uint8_t lowest = 0xFF;
    for (uint32_t i = 0; i < count; ++i) lowest = chars[i] < lowest ? chars[i] : lowest;
    return lowest >= kFirstCode;
}

// A string of a font whose every glyph is `advance` columns wide with
// advance + gap = 8: glyph i fills word i from its first column. Returns
// false, with nothing stored, for a code below 32 (advance 0).
template <TextColors Colors>
__attribute__((target("avx2"))) inline bool packAligned(uint8_t* words, const uint8_t* chars, uint32_t count,
                                                        const StringFont& font, uint32_t advance, uint32_t firstRow) {
    if (!allPrintable(chars, count)) return false;
    const uint8_t* const base = font.glyphs + 2 * firstRow;
    const size_t bytesPerGlyph = font.bytesPerGlyph;
    const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(kStringTables.keep[advance]));
    for (uint32_t i = 0; i < count; ++i)
        storeWord(words, i, oneColourRows<Colors>(keptRows(base, bytesPerGlyph, chars[i], keep)));
    return true;
}

// A string of a font whose every glyph is `advance` columns wide, `pitch`
// (advance + gap, 9 to 16) columns apart. Each glyph then starts in a word of
// its own, one or two words after the previous glyph's: its first word gets
// its own columns and, when it follows directly, what the previous glyph
// spilled; otherwise that spill fills the word in between. Returns false,
// with nothing stored, for a code below 32 (advance 0). Leaves the last
// spill to the window.
template <TextColors Colors>
__attribute__((target("avx2"))) inline bool packFixedPitch(PackWindow& w, const uint8_t* chars, uint32_t count,
                                                           const StringFont& font, uint32_t advance, uint32_t pitch,
                                                           uint32_t firstRow) {
    if (!allPrintable(chars, count)) return false;
    const uint8_t* const base = font.glyphs + 2 * firstRow;
    const size_t bytesPerGlyph = font.bytesPerGlyph;
    const __m256i keep = _mm256_load_si256(reinterpret_cast<const __m256i*>(kStringTables.keep[advance]));
    uint8_t* const words = w.words;
    __m256i spill = _mm256_setzero_si256();
    uint8_t* previousEnd = words;  // the word after the previous glyph's first
    for (uint32_t i = 0, column = 0; i < count; ++i, column += pitch) {
        const __m256i rows = oneColourRows<Colors>(keptRows(base, bytesPerGlyph, chars[i], keep));
        uint8_t* const first = words + size_t{column / 8} * kWordBytes;
        // The previous glyph's spill goes into this glyph's first word, or
        // alone into the word between them. Which it is repeats with the
        // pitch, so the branch is well predicted.
        __m256i follows = spill;
        if (first != previousEnd) {
            storeWord(previousEnd, 0, spill);
            follows = _mm256_setzero_si256();
        }
        storeWord(first, 0, _mm256_or_si256(movedWithin(rows, column % 8), follows));
        spill = movedSpill(rows, column % 8);
        previousEnd = first + kWordBytes;
    }
    w.k = static_cast<uint32_t>((previousEnd - words) / kWordBytes);
    w.current = spill;
    w.next = _mm256_setzero_si256();
    return true;
}

// The characters of a string packed while each lies wholly left of `limit`
// columns; returns where it stopped. Narrow: no advance of the font is above
// 8. Safe: every glyph's 32 bytes of rows lie in the glyph data.
struct StringRun {
    const uint8_t* stop;  // the first character not packed
    uint32_t column;      // its column
    uint32_t end;         // the end of the last glyph packed, 0 for none
};

template <TextColors Colors, bool Narrow, bool Safe>
__attribute__((target("avx2"))) inline StringRun packRun(PackWindow& w, const uint8_t* chars, const uint8_t* last,
                                                         uint32_t gap, const StringFont& font, uint32_t limit,
                                                         uint32_t firstRow) {
    // Locals, so that the stores into the tile do not make the compiler read
    // the font or the window again for every character; the window's words
    // as pointers, which saves an address computation a glyph.
    const uint8_t* const advances = font.advances;
    // Safe: row firstRow of every glyph starts inside the glyph data.
    const uint8_t* const glyphs = Safe ? font.glyphs + 2 * firstRow : font.glyphs;
    const uint32_t glyphBytes = font.glyphBytes, rowStart = Safe ? 0 : 2 * firstRow;
    const size_t bytesPerGlyph = font.bytesPerGlyph;
    uint8_t* const words = w.words;
    uint8_t* slot = words + size_t{w.k} * kWordBytes;
    __m256i current = w.current, next = w.next;
    uint32_t column = 0, end = 0;
    const uint8_t* c = chars;
    for (; c != last; ++c) {
        const uint32_t code = *c;
        const uint32_t a = code >= kFirstCode ? advances[code - kFirstCode] : 0;
        const uint32_t after = column + a;
        if (after > limit || (!Narrow && a > 8)) [[unlikely]] break;
        if (a != 0) [[likely]] {
            const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
            __m256i rows;
            if (Safe) {
                rows = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at)),
                                        _mm256_load_si256(reinterpret_cast<const __m256i*>(kStringTables.keep[a])));
                if constexpr (Colors == TextColors::kOne)
                    rows = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi16(rows, 1), rows),
                                            _mm256_set1_epi16(0x5555));
            } else {
                rows = stringGlyphRows<Colors>(glyphs, glyphBytes, static_cast<uint32_t>(at) + rowStart, a);
            }
            uint8_t* const glyphSlot = words + size_t{column / 8} * kWordBytes;
            if (glyphSlot != slot) {
                storeWord(slot, 0, current);
                if (glyphSlot == slot + kWordBytes) [[likely]] {
                    current = next;
                } else {
                    storeWord(slot, 1, next);
                    for (uint8_t* between = slot + 2 * kWordBytes; between < glyphSlot; between += kWordBytes)
                        storeWord(between, 0, _mm256_setzero_si256());
                    current = _mm256_setzero_si256();
                }
                next = _mm256_setzero_si256();
                slot = glyphSlot;
            }
            current = _mm256_or_si256(current, movedWithin(rows, column % 8));
            next = _mm256_or_si256(next, movedSpill(rows, column % 8));
            end = after;
        }
        column = after + gap;
    }
    w.current = current;
    w.next = next;
    w.k = static_cast<uint32_t>((slot - words) / kWordBytes);
    return {c, column, end};
}

// As packAvx2, with the placement of every glyph worked out on the way.
template <TextColors Colors>
__attribute__((target("avx2"))) PackedString packStringAvx2(uint8_t* tile, const uint8_t* chars, uint32_t count,
                                                            uint32_t gap, const StringFont& font, int32_t x,
                                                            uint32_t clipRoom, uint32_t firstRow) {
    // The words are laid out for the widest span; the groups transposed
    // are those the span needs.
    PackWindow w{wordsOf(tile, kMaxRowSpan), _mm256_setzero_si256(), _mm256_setzero_si256(), 0};
    const uint32_t limit = clipRoom < kMaxRowSpan ? clipRoom : kMaxRowSpan;
    const AdvanceRange advances = advanceRange(font.advances);
    const bool narrow = advances.widest <= 8;
    const bool safe = 2 * firstRow + kWordBytes <= font.bytesPerGlyph;
    // Every glyph the same width, 8 columns apart, all inside: each glyph
    // is one word.
    const uint32_t advance = advances.widest, pitch = advance + gap;
    const bool fixedPitch = safe && advances.narrowest == advance && advance != 0 && advance <= 8 && pitch <= 16 &&
                            count != 0 && pitch * (count - 1) + advance <= limit;
    if (fixedPitch && pitch == 8 && packAligned<Colors>(w.words, chars, count, font, advance, firstRow)) {
        w.k = count;
        const uint32_t end = 8 * (count - 1) + advance;
        finishPack(w, tile, end);
        return {true, end};
    }
    if (fixedPitch && pitch != 8 && packFixedPitch<Colors>(w, chars, count, font, advance, pitch, firstRow)) {
        const uint32_t end = pitch * (count - 1) + advance;
        finishPack(w, tile, end);
        return {true, end};
    }
    const uint8_t* const last = chars + count;
    const StringRun run =
        narrow && safe ? packRun<Colors, true, true>(w, chars, last, gap, font, limit, firstRow)
                       : packRun<Colors, false, false>(w, chars, last, gap, font, limit, firstRow);
    uint32_t end = run.end;
    if (run.stop != last) {
        // Wider than packing allows, or past the span's limit, or cut by the
        // clip edge: only the last goes on here, and the characters right of
        // the edge stay invisible unless x wraps.
        const uint32_t i = static_cast<uint32_t>(run.stop - chars), column = run.column;
        const uint32_t code = chars[i];
        const uint32_t a = code >= kFirstCode ? font.advances[code - kFirstCode] : 0;
        if (a > 8 || limit != clipRoom) return {false, 0};
        if (laterCharactersWrap(chars, i, count, gap, font.advances, int64_t{x} + column + a + gap)) return {false, 0};
        if (column < clipRoom) {
            const uint32_t columns = clipRoom - column;
            packGlyphRows(w,
                          stringGlyphRows<Colors>(font.glyphs, font.glyphBytes,
                                                  (code - kFirstCode) * font.bytesPerGlyph + 2 * firstRow, columns),
                          column);
            end = column + columns;
        }
    }
    if (end == 0) return {true, 0};
    finishPack(w, tile, end);
    return {true, end};
}

// ---- Blend ---------------------------------------------------------------

// The codes of 32 pixels from their 64 bits, one byte each: v for pixels at
// bits 0-1 and 4-5 of a byte, 4 v for those at bits 2-3 and 6-7. Each lane
// gets the 8 bytes and, behind them, the same shifted right by 4, so that
// one byte shuffle finds every pixel's bits in the low nibble of a byte.
struct CodeTables {
    uint8_t pick[32];
    uint8_t mask[32];
};

constexpr CodeTables makeCodeTables() {
    CodeTables t{};
    for (uint32_t j = 0; j < 32; ++j) {
        const uint32_t byte = j / 4, highNibble = (j % 4) / 2;
        t.pick[j] = static_cast<uint8_t>(byte % 8 + 8 * highNibble);  // within the lane's 16 bytes
        t.mask[j] = j % 2 == 0 ? 0x03 : 0x0C;
    }
    return t;
}
alignas(32) constexpr CodeTables kCodeTables = makeCodeTables();

// From the bits in both halves of both lanes.
__attribute__((target("avx2"))) inline __m256i codesOf(__m256i bits) {
    const __m256i nibbles = _mm256_srlv_epi64(bits, _mm256_setr_epi64x(0, 4, 0, 4));
    const __m256i picked =
        _mm256_shuffle_epi8(nibbles, _mm256_load_si256(reinterpret_cast<const __m256i*>(kCodeTables.pick)));
    return _mm256_and_si256(picked, _mm256_load_si256(reinterpret_cast<const __m256i*>(kCodeTables.mask)));
}

__attribute__((target("avx2"))) inline __m256i codes32(uint64_t bits) {
    return codesOf(_mm256_set1_epi64x(static_cast<long long>(bits)));
}

// The codes of the 32 pixels whose bits lie at `p`.
__attribute__((target("avx2"))) inline __m256i codesAt(const uint8_t* p) {
    return codesOf(_mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

// Colours where the code is not 0, else the destination.
__attribute__((target("avx2"))) inline __m256i blendCodes(__m256i codes, __m256i destination, __m256i palette) {
    const __m256i colors = _mm256_shuffle_epi8(palette, codes);
    return _mm256_blendv_epi8(colors, destination, _mm256_cmpeq_epi8(codes, _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) inline __m128i blendCodes(__m128i codes, __m128i destination, __m128i palette) {
    const __m128i colors = _mm_shuffle_epi8(palette, codes);
    return _mm_blendv_epi8(colors, destination, _mm_cmpeq_epi8(codes, _mm_setzero_si128()));
}

// Rows of 4 to 31 pixels: a block of the widest size that fits at the start
// and one at the end, both loaded before either is stored.
template <uint32_t Bytes>
__attribute__((target("avx2"))) inline void blendTwoSmallBlocks(uint8_t* destination, const uint8_t* row,
                                                                uint32_t count, __m128i palette) {
    const uint32_t last = count - Bytes;
    const __m128i first = _mm256_castsi256_si128(codes32(packedBits(row, 0)));
    const __m128i second = _mm256_castsi256_si128(codes32(packedBits(row, last)));
    const __m128i d0 = loadBlock<Bytes>(destination), d1 = loadBlock<Bytes>(destination + last);
    storeBlock<Bytes>(destination, blendCodes(first, d0, palette));
    storeBlock<Bytes>(destination + last, blendCodes(second, d1, palette));
}

// A row of at least 32 pixels.
__attribute__((target("avx2"))) inline void blendWideRow(uint8_t* destination, const uint8_t* row, uint32_t count,
                                                         __m256i palette) {
    // The last 32 pixels, loaded before any store: the row's end when it is
    // not a whole number of blocks.
    const uint32_t last = count - 32;
    const __m256i lastCodes = codes32(packedBits(row, last));
    const __m256i lastDestination = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + last));
    uint32_t i = 0;
    const uint8_t* group = row;
    // Four blocks (two groups) at a time, then the rest.
    for (; i + 128 <= count; i += 128, group += 2 * kPackedGroupBytes) {
        uint8_t* const to = destination + i;
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + 32));
        const __m256i d2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + 64));
        const __m256i d3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), blendCodes(codesAt(group), d0, palette));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), blendCodes(codesAt(group + 8), d1, palette));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 64),
                            blendCodes(codesAt(group + kPackedGroupBytes), d2, palette));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 96),
                            blendCodes(codesAt(group + kPackedGroupBytes + 8), d3, palette));
    }
    if (i + 64 <= count) {
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + i));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + i + 32));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), blendCodes(codesAt(group), d0, palette));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i + 32),
                            blendCodes(codesAt(group + 8), d1, palette));
        i += 64;
        group += kPackedGroupBytes;
    }
    if (i + 32 <= count) {
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + i), blendCodes(codesAt(group), d0, palette));
        i += 32;
    }
    if (i != count)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination + last),
                            blendCodes(lastCodes, lastDestination, palette));
}

// Rows below 4 pixels.
inline void blendFewPixels(uint8_t* destination, const uint8_t* row, uint32_t count, const uint8_t* palette) {
    const uint64_t bits = packedBits(row, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(bits >> (2 * i)) & 3u;
        if (value != 0) destination[i] = palette[value];
    }
}

// The rows of one width class, the last first.
template <uint32_t Bytes>
__attribute__((target("avx2"), noinline)) void blendRowsOf(uint8_t* destination, size_t destinationStride,
                                                           const uint8_t* tile, uint32_t rows, uint32_t count,
                                                           const uint8_t* palette) {
    const __m128i palette16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette));
    const __m256i palette32 = _mm256_broadcastsi128_si256(palette16);
    for (uint32_t k = rows; k-- > 0;) {
        uint8_t* const to = destination + k * destinationStride;
        const uint8_t* const row = tile + packedRowOffset(k);
        if constexpr (Bytes == 32) {
            blendWideRow(to, row, count, palette32);
        } else if constexpr (Bytes == 0) {
            blendFewPixels(to, row, count, palette);
        } else {
            blendTwoSmallBlocks<Bytes>(to, row, count, palette16);
        }
    }
}

__attribute__((target("avx2"))) void blendPackedAvx2(uint8_t* destination, size_t destinationStride,
                                                     const uint8_t* tile, uint32_t rows, uint32_t count,
                                                     const uint8_t* palette) {
    PackedBlendFunction rowsOf = blendRowsOf<0>;
    if (count >= 32) rowsOf = blendRowsOf<32>;
    else if (count >= 16) rowsOf = blendRowsOf<16>;
    else if (count >= 8) rowsOf = blendRowsOf<8>;
    else if (count >= 4) rowsOf = blendRowsOf<4>;
    rowsOf(destination, destinationStride, tile, rows, count, palette);
}

#endif

std::span<const PackedRowKernel> kernelTable() {
    static const PackedRowKernel kernels[] = {
        {"portable", packPortable<TextColors::kThree>, packPortable<TextColors::kOne>, blendPackedPortable, nullptr,
         nullptr, true},
#ifdef QUORVAN_X86
        {"avx2", packAvx2<TextColors::kThree>, packAvx2<TextColors::kOne>, blendPackedAvx2,
         packStringAvx2<TextColors::kThree>, packStringAvx2<TextColors::kOne>, cpuHas(CpuFeature::Avx2)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const PackedRowKernel> packedRowKernels() { return kernelTable(); }

const PackedRowKernel& packedRowKernel() {
    static const PackedRowKernel& best = fastestSupported(packedRowKernels());
    return best;
}

}  // namespace quorvan::text
