// Packing text rows: the portable loops and an AVX2 form (the NEON form is
// packed_rows_neon.cpp, the blends of the packed rows are in
// packed_blend.cpp).
//
// Tile layout: the packed rows first, in groups of 64 columns; behind them
// the words of the pack step, one per 8 columns, each the 16 rows of those
// columns as 16-bit lanes (32 bytes). All forms walk the characters with
// the same loop (walkString, string_walk.h) and differ only in how a
// glyph's rows go into the words and how the words become rows; they give
// the same bytes for every row and column of the span.
#include "text/packed_rows.h"

#include <cstring>

#include "base/cpu_features.h"
#include "base/little_endian.h"
#include "text/font_table.h"
#include "text/glyph_renderer.h"
#include "text/packed_blend.h"
#include "text/packed_rows_neon.h"
#include "text/packed_rows_ssse3.h"
#include "text/string_walk.h"

#ifdef QUORVAN_X86
#include <immintrin.h>
#endif

namespace quorvan::text {
namespace {

using namespace packing;

// ---- Portable ------------------------------------------------------------

// The 16-bit word of `row` and 8-column word `k` in the packed rows.
inline uint8_t* packedWord(uint8_t* tile, uint32_t row, uint32_t k) {
    return tile + (k / 8) * kPackedGroupBytes + packedRowOffset(row) + (k % 8) * 2;
}

// The words in memory, each zeroed when a glyph first reaches it; each
// glyph row word read on its own, bytes past the glyph data as 0.
template <TextColors Colors>
struct PortablePacker {
    uint8_t* tile;
    uint8_t* words;
    const StringFont& font;
    uint32_t rowStart;    // 2 * the first row packed
    uint32_t zeroed = 0;  // words 0 .. zeroed - 1 are in use

    void zeroUpTo(uint32_t k) {
        if (k <= zeroed) return;
        std::memset(words + size_t{zeroed} * kWordBytes, 0, size_t{k - zeroed} * kWordBytes);
        zeroed = k;
    }

    void put(uint32_t code, uint32_t columns, uint32_t column, uint32_t skip) {
        const uint32_t k = column / 8, at = 2 * (column % 8);
        zeroUpTo(k + 2);
        const uint32_t glyph = (code - kFirstCode) * font.bytesPerGlyph + rowStart;
        const uint32_t keep = (1u << (2 * columns)) - 1u;
        uint8_t* low = words + size_t{k} * kWordBytes;
        for (uint32_t r = 0; r < kPackedRows; ++r, low += 2) {
            uint32_t word = (clampedGlyphWord(font.glyphs, font.glyphBytes, glyph + 2 * r) >> (2 * skip)) & keep;
            if constexpr (Colors == TextColors::kOne) word = valueOneOnly(word);
            uint8_t* high = low + kWordBytes;
            storeLe16(low, static_cast<uint16_t>(loadLe16(low) | (word << at)));
            storeLe16(high, static_cast<uint16_t>(loadLe16(high) | (word >> (16 - at))));
        }
    }

    void finish(uint32_t width) {
        const uint32_t wordCount = groupsOf(width) * 8;
        zeroUpTo(wordCount);
        // Word k, row r to row r, word k.
        for (uint32_t k = 0; k < wordCount; ++k)
            for (uint32_t r = 0; r < kPackedRows; ++r)
                std::memcpy(packedWord(tile, r, k), words + k * kWordBytes + 2 * r, 2);
    }
};

template <TextColors Colors>
PackedString packStringPortable(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                                const StringFont& font, const StringPlace& place, uint32_t firstRow) {
    PortablePacker<Colors> packer{tile, wordsOf(tile), font, 2 * firstRow};
    return packString<false>(packer, chars, count, gap, font, place);
}

#ifdef QUORVAN_X86

// ---- AVX2: pack ----------------------------------------------------------

// The words lie 32 bytes apart from a 32-byte boundary of the tile.
__attribute__((target("avx2"))) inline __m256i loadAligned32Bytes(const uint8_t* p) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void storeAligned32Bytes(uint8_t* p, __m256i v) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) inline __m256i loadWord(const uint8_t* words, int k) {
    return loadAligned32Bytes(words + k * kWordBytes);
}

__attribute__((target("avx2"))) inline void storeRows(uint8_t* group, int j, __m256i rows) {
    storeAligned32Bytes(group + j * 32, rows);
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

// Glyph values 2 and 3 dropped for one-colour text.
template <TextColors Colors>
__attribute__((target("avx2"))) inline __m256i oneColourRows(__m256i rows) {
    if constexpr (Colors == TextColors::kOne)
        rows = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi16(rows, 1), rows), _mm256_set1_epi16(0x5555));
    return rows;
}

// The 16-bit lanes that keep the first c columns of a row word.
struct KeepTable {
    uint16_t keep[kMostColumns + 1][kPackedRows];
};

constexpr KeepTable makeKeepTable() {
    KeepTable t{};
    for (uint32_t c = 0; c <= kMostColumns; ++c)
        for (uint32_t lane = 0; lane < kPackedRows; ++lane)
            t.keep[c][lane] = static_cast<uint16_t>((1u << (2 * c)) - 1);
    return t;
}
alignas(32) constexpr KeepTable kKeepTable = makeKeepTable();

__attribute__((target("avx2"))) inline __m256i keepLanes(uint32_t columns) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(kKeepTable.keep[columns]));
}

__attribute__((target("avx2"))) inline __m256i keptColumns(__m256i rows, uint32_t columns) {
    return _mm256_and_si256(rows, keepLanes(columns));
}

// The 16 row words from `at` bytes into the glyph data on, in 16-bit
// lanes, with the bytes beyond the glyph data as 0.
__attribute__((target("avx2"))) inline __m256i clampedGlyphRows(const uint8_t* glyphs, uint32_t glyphBytes,
                                                                size_t at) {
    if (at + kWordBytes <= glyphBytes) [[likely]]
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at));
    alignas(32) uint16_t words[kPackedRows];
    for (uint32_t r = 0; r < kPackedRows; ++r)
        words[r] = static_cast<uint16_t>(clampedGlyphWord(glyphs, glyphBytes, static_cast<uint32_t>(at) + 2 * r));
    return loadAligned32Bytes(reinterpret_cast<const uint8_t*>(words));
}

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

// The words of a pack in the making: the glyphs follow each other from left
// to right, so the words they touch only move right. The word of the
// current glyph's first column and the one after it stay in registers and
// are stored when a glyph starts further on; words that no glyph touches
// are stored as 0.
struct PackWindow {
    uint8_t* slot;          // the word of the current glyph's first column
    __m256i current, next;  // that word and the one after it

    // ORs the 16 row words of a glyph into the words from `column` on.
    __attribute__((target("avx2"))) void add(uint8_t* words, __m256i rows, uint32_t column) {
        uint8_t* const glyphSlot = words + size_t{column / 8} * kWordBytes;
        if (glyphSlot != slot) {
            storeAligned32Bytes(slot, current);
            if (glyphSlot == slot + kWordBytes) [[likely]] {
                current = next;
            } else {
                storeAligned32Bytes(slot + kWordBytes, next);
                for (uint8_t* between = slot + 2 * kWordBytes; between < glyphSlot; between += kWordBytes)
                    storeAligned32Bytes(between, _mm256_setzero_si256());
                current = _mm256_setzero_si256();
            }
            next = _mm256_setzero_si256();
            slot = glyphSlot;
        }
        current = _mm256_or_si256(current, movedWithin(rows, column % 8));
        next = _mm256_or_si256(next, movedSpill(rows, column % 8));
    }

    // Stores the last words and transposes the groups of a span of `width`
    // columns into packed rows.
    __attribute__((target("avx2"))) void finish(uint8_t* words, uint8_t* tile, uint32_t width) {
        storeAligned32Bytes(slot, current);
        storeAligned32Bytes(slot + kWordBytes, next);
        const uint32_t groups = groupsOf(width);
        for (uint8_t* after = slot + 2 * kWordBytes; after < words + groups * 8 * kWordBytes; after += kWordBytes)
            storeAligned32Bytes(after, _mm256_setzero_si256());
        for (uint32_t group = 0; group < groups; ++group)
            transposeGroup(words + group * 8 * kWordBytes, tile + group * kPackedGroupBytes);
    }
};

// The pack window fed glyph by glyph. Safe: row firstRow of every glyph and
// the 15 after it lie in the glyph data, so its 32 bytes are read at once.
template <TextColors Colors, bool Safe>
struct Avx2Packer {
    uint8_t* tile;
    uint8_t* words;
    const uint8_t* glyphs;  // the glyph data, from row firstRow of glyph 32 on when Safe
    uint32_t glyphBytes;
    uint32_t rowStart;  // 2 * firstRow when not Safe, else 0
    size_t bytesPerGlyph;
    PackWindow window;

    __attribute__((target("avx2"))) void put(uint32_t code, uint32_t columns, uint32_t column, uint32_t skip) {
        const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
        __m256i rows = Safe ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at))
                            : clampedGlyphRows(glyphs, glyphBytes, at + rowStart);
        if (skip != 0) rows = _mm256_srl_epi16(rows, _mm_cvtsi32_si128(static_cast<int>(2 * skip)));
        window.add(words, oneColourRows<Colors>(keptColumns(rows, columns)), column);
    }

    __attribute__((target("avx2"))) void finish(uint32_t width) { window.finish(words, tile, width); }
};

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

// Whether no character is below 32 (those have no glyph and advance 0).
// Without an early exit, so that the compiler can test many at a time.
__attribute__((target("avx2"))) inline bool allPrintable(const uint8_t* chars, uint32_t count) {
    uint8_t lowest = 0xFF;
    for (uint32_t i = 0; i < count; ++i) lowest = chars[i] < lowest ? chars[i] : lowest;
    return lowest >= kFirstCode;
}

// The 16 row words of the glyph of `code`, rows from `glyphs` on, cut by
// `keep` (loaded once per string: the compiler would load it again after
// every store into the tile); its 32 bytes lie in the glyph data.
template <TextColors Colors>
__attribute__((target("avx2"))) inline __m256i fixedPitchRows(const uint8_t* glyphs, size_t bytesPerGlyph,
                                                              uint32_t code, __m256i keep) {
    const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
    const __m256i rows = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(glyphs + at));
    return oneColourRows<Colors>(_mm256_and_si256(rows, keep));
}

// A string of printable characters in a font whose every glyph is
// `advance` columns wide with advance + gap = 8: glyph i fills word i from
// its first column. Leaves the window after the last glyph.
template <TextColors Colors>
__attribute__((target("avx2"))) inline PackWindow packAligned(uint8_t* words, const uint8_t* chars, uint32_t count,
                                                              const uint8_t* glyphs, size_t bytesPerGlyph,
                                                              uint32_t advance) {
    const __m256i keep = keepLanes(advance);
    for (uint32_t i = 0; i < count; ++i)
        storeAligned32Bytes(words + size_t{i} * kWordBytes,
                            fixedPitchRows<Colors>(glyphs, bytesPerGlyph, chars[i], keep));
    return {words + size_t{count} * kWordBytes, _mm256_setzero_si256(), _mm256_setzero_si256()};
}

// A string of printable characters in a font whose every glyph is
// `advance` columns wide, `pitch` (advance + gap, 9 to 16) columns apart.
// Each glyph then starts in a word of its own, one or two words after the
// previous glyph's: its first word gets its own columns and, when it
// follows directly, what the previous glyph spilled; otherwise that spill
// fills the word in between. Leaves the last spill to the window.
template <TextColors Colors>
__attribute__((target("avx2"))) inline PackWindow packFixedPitch(uint8_t* words, const uint8_t* chars,
                                                                 uint32_t count, const uint8_t* glyphs,
                                                                 size_t bytesPerGlyph, uint32_t advance,
                                                                 uint32_t pitch) {
    const __m256i keep = keepLanes(advance);
    __m256i spill = _mm256_setzero_si256();
    uint8_t* previousEnd = words;  // the word after the previous glyph's first
    for (uint32_t i = 0, column = 0; i < count; ++i, column += pitch) {
        const __m256i rows = fixedPitchRows<Colors>(glyphs, bytesPerGlyph, chars[i], keep);
        uint8_t* const first = words + size_t{column / 8} * kWordBytes;
        // The previous glyph's spill goes into this glyph's first word, or
        // alone into the word between them. Which it is repeats with the
        // pitch, so the branch is well predicted.
        __m256i follows = spill;
        if (first != previousEnd) {
            storeAligned32Bytes(previousEnd, spill);
            follows = _mm256_setzero_si256();
        }
        storeAligned32Bytes(first, _mm256_or_si256(movedWithin(rows, column % 8), follows));
        spill = movedSpill(rows, column % 8);
        previousEnd = first + kWordBytes;
    }
    return {previousEnd, spill, _mm256_setzero_si256()};
}

// The string walked glyph by glyph. A function of its own, so that the
// compiler keeps the loops of the fixed pitches as tight as they can be.
template <TextColors Colors, bool Narrow, bool Safe>
__attribute__((target("avx2"), noinline)) PackedString packWalked(uint8_t* tile, uint8_t* words, const uint8_t* chars,
                                                                  uint32_t count, uint32_t gap, const StringFont& font,
                                                                  const StringPlace& place, uint32_t firstRow) {
    const PackWindow empty{words, _mm256_setzero_si256(), _mm256_setzero_si256()};
    Avx2Packer<Colors, Safe> packer{tile,
                                    words,
                                    Safe ? font.glyphs + 2 * firstRow : font.glyphs,
                                    font.glyphBytes,
                                    Safe ? 0 : 2 * firstRow,
                                    font.bytesPerGlyph,
                                    empty};
    return packString<Narrow>(packer, chars, count, gap, font, place);
}

template <TextColors Colors>
__attribute__((target("avx2"))) PackedString packStringAvx2(uint8_t* tile, const uint8_t* chars, uint32_t count,
                                                            uint32_t gap, const StringFont& font,
                                                            const StringPlace& place, uint32_t firstRow) {
    uint8_t* const words = wordsOf(tile);
    const uint32_t limit = place.room < kMaxRowSpan ? place.room : kMaxRowSpan;
    const AdvanceRange advances = advanceRange(font.advances);
    const bool safe = 2 * firstRow + kWordBytes <= font.bytesPerGlyph;
    // A font without glyph data (no bytes per glyph) has no pointer to move.
    const uint8_t* const safeGlyphs = safe ? font.glyphs + 2 * firstRow : font.glyphs;
    // Every glyph the same width, 8 to 16 columns apart, all inside: each
    // glyph starts in a word of its own, and no window is needed.
    const uint32_t advance = advances.widest, pitch = advance + gap;
    const bool fixedPitch = safe && place.leftCut == 0 && advances.narrowest == advance && advance != 0 &&
                            advance <= kMostColumns && pitch <= 16 && count != 0 &&
                            pitch * (count - 1) + advance <= limit;
    if (fixedPitch && allPrintable(chars, count)) {
        PackWindow window =
            pitch == 8 ? packAligned<Colors>(words, chars, count, safeGlyphs, font.bytesPerGlyph, advance)
                       : packFixedPitch<Colors>(words, chars, count, safeGlyphs, font.bytesPerGlyph, advance, pitch);
        const uint32_t end = pitch * (count - 1) + advance;
        window.finish(words, tile, end);
        return {true, end};
    }
    if (advances.widest <= kMostColumns && safe)
        return packWalked<Colors, true, true>(tile, words, chars, count, gap, font, place, firstRow);
    return packWalked<Colors, false, false>(tile, words, chars, count, gap, font, place, firstRow);
}

#endif

std::span<const PackedRowKernel> kernelTable() {
    static const PackedRowKernel kernels[] = {
        {"portable", packStringPortable<TextColors::kThree>, packStringPortable<TextColors::kOne>, blendPackedPortable,
         true},
#ifdef QUORVAN_SSE
        {"ssse3", packStringSsse3<TextColors::kThree>, packStringSsse3<TextColors::kOne>, blendPackedSsse3,
         cpuHas(CpuFeature::Ssse3)},
#endif
#ifdef QUORVAN_X86
        {"avx2", packStringAvx2<TextColors::kThree>, packStringAvx2<TextColors::kOne>, blendPackedAvx2,
         cpuHas(CpuFeature::Avx2)},
#endif
#ifdef QUORVAN_ARM64
        {"neon", packStringNeon<TextColors::kThree>, packStringNeon<TextColors::kOne>, blendPackedNeon,
         cpuHas(CpuFeature::Neon)},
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
