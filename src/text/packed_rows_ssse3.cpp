// Packing text rows in 128-bit registers: the AVX2 form's steps with a
// glyph's 16 row words in two registers (rows 0-7 and rows 8-15), each
// group turned into rows by two 8 x 8 transposes. Strings of one pitch take
// a path of their own also where the right edge cuts them, eight glyphs at
// a time with fixed shifts. Natively it serves CPUs without AVX2; in the
// browser build it is the vector form.
#include "text/packed_rows_ssse3.h"

#ifdef QUORVAN_SSE

#include <tmmintrin.h>
#ifdef QUORVAN_WASM_SIMD
#include <wasm_simd128.h>
#endif

#include "text/glyph_renderer.h"
#include "text/string_walk.h"

namespace quorvan::text {
namespace {

using namespace packing;

#define QV_SSSE3 QUORVAN_TARGET_SSSE3

// The 16 row words of one word of the pack step.
struct Rows16 {
    __m128i low, high;  // rows 0-7, rows 8-15
};

QV_SSSE3 inline Rows16 zeroRows() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }

QV_SSSE3 inline Rows16 loadAligned(const uint8_t* p) {
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_load_si128(reinterpret_cast<const __m128i*>(p + 16))};
}

QV_SSSE3 inline Rows16 loadUnaligned(const uint8_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))};
}

QV_SSSE3 inline void storeAligned(uint8_t* p, Rows16 v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p), v.low);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + 16), v.high);
}

QV_SSSE3 inline Rows16 orRows(Rows16 a, Rows16 b) { return {_mm_or_si128(a.low, b.low), _mm_or_si128(a.high, b.high)}; }

QV_SSSE3 inline Rows16 andRows(Rows16 a, __m128i mask) {
    return {_mm_and_si128(a.low, mask), _mm_and_si128(a.high, mask)};
}

// 16-bit lanes shifted by n, below 16. WebAssembly takes the count modulo
// 16 and needs no range test, which the SSE header's form would add.
QV_SSSE3 inline __m128i shiftLeft(__m128i v, uint32_t n) {
#ifdef QUORVAN_WASM_SIMD
    return (__m128i)wasm_i16x8_shl((v128_t)v, n);
#else
    return _mm_sll_epi16(v, _mm_cvtsi32_si128(static_cast<int>(n)));
#endif
}

QV_SSSE3 inline __m128i shiftRight(__m128i v, uint32_t n) {
#ifdef QUORVAN_WASM_SIMD
    return (__m128i)wasm_u16x8_shr((v128_t)v, n);
#else
    return _mm_srl_epi16(v, _mm_cvtsi32_si128(static_cast<int>(n)));
#endif
}

QV_SSSE3 inline Rows16 shiftedLeft(Rows16 v, uint32_t n) { return {shiftLeft(v.low, n), shiftLeft(v.high, n)}; }
QV_SSSE3 inline Rows16 shiftedRight(Rows16 v, uint32_t n) { return {shiftRight(v.low, n), shiftRight(v.high, n)}; }

// A glyph's row words moved w columns on: the part within the word (left by
// 2 w) and the part that spills into the next (right by 16 - 2 w, taken as
// 1 then 15 - 2 w so that no count reaches 16; none spills for w = 0).
QV_SSSE3 inline Rows16 movedWithin(Rows16 rows, uint32_t w) { return shiftedLeft(rows, 2 * w); }
QV_SSSE3 inline Rows16 movedSpill(Rows16 rows, uint32_t w) {
    return shiftedRight(shiftedRight(rows, 1), 15 - 2 * w);
}

// The lanes that keep the first c columns of a row word.
QV_SSSE3 inline __m128i keepLanes(uint32_t columns) {
    return _mm_set1_epi16(static_cast<short>((1u << (2 * columns)) - 1u));
}

QV_SSSE3 inline __m128i valuesOneOnly(__m128i rows) {
    return _mm_and_si128(_mm_andnot_si128(_mm_srli_epi16(rows, 1), rows), _mm_set1_epi16(0x5555));
}

// Glyph values 2 and 3 dropped for one-colour text.
template <TextColors Colors>
QV_SSSE3 inline Rows16 oneColourRows(Rows16 rows) {
    if constexpr (Colors == TextColors::kOne) rows = {valuesOneOnly(rows.low), valuesOneOnly(rows.high)};
    return rows;
}

// Half of word k, and row j of a group's half. (Functions rather than
// lambdas: a lambda does not take on the target.)
QV_SSSE3 inline __m128i halfWord(const uint8_t* words, int k) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(words + k * kWordBytes));
}

QV_SSSE3 inline void storeRow(uint8_t* group, int j, __m128i v) {
    _mm_store_si128(reinterpret_cast<__m128i*>(group + j * 32), v);
}

// One half (rows 0-7 or 8-15) of words k .. k + 7 into those 8 rows of
// the group: an 8 x 8 transpose of 16-bit lanes, row j stored at j * 32.
QV_SSSE3 inline void transposeHalf(const uint8_t* words, uint8_t* group) {
    const __m128i a0 = halfWord(words, 0), a1 = halfWord(words, 1), a2 = halfWord(words, 2), a3 = halfWord(words, 3);
    const __m128i a4 = halfWord(words, 4), a5 = halfWord(words, 5), a6 = halfWord(words, 6), a7 = halfWord(words, 7);
    const __m128i t0 = _mm_unpacklo_epi16(a0, a1), t1 = _mm_unpackhi_epi16(a0, a1);
    const __m128i t2 = _mm_unpacklo_epi16(a2, a3), t3 = _mm_unpackhi_epi16(a2, a3);
    const __m128i t4 = _mm_unpacklo_epi16(a4, a5), t5 = _mm_unpackhi_epi16(a4, a5);
    const __m128i t6 = _mm_unpacklo_epi16(a6, a7), t7 = _mm_unpackhi_epi16(a6, a7);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    storeRow(group, 0, _mm_unpacklo_epi64(u0, u4));
    storeRow(group, 1, _mm_unpackhi_epi64(u0, u4));
    storeRow(group, 2, _mm_unpacklo_epi64(u1, u5));
    storeRow(group, 3, _mm_unpackhi_epi64(u1, u5));
    storeRow(group, 4, _mm_unpacklo_epi64(u2, u6));
    storeRow(group, 5, _mm_unpackhi_epi64(u2, u6));
    storeRow(group, 6, _mm_unpacklo_epi64(u3, u7));
    storeRow(group, 7, _mm_unpackhi_epi64(u3, u7));
}

// Words k .. k + 7 into the 16 rows of a group (row r at packedRowOffset(r)).
QV_SSSE3 inline void transposeGroup(const uint8_t* words, uint8_t* group) {
    transposeHalf(words, group);
    transposeHalf(words + 16, group + 16);
}

// The 16 row words from `at` bytes into the glyph data on, bytes beyond the
// glyph data as 0.
QV_SSSE3 inline Rows16 clampedGlyphRows(const uint8_t* glyphs, uint32_t glyphBytes, size_t at) {
    if (at + kWordBytes <= glyphBytes) [[likely]]
        return loadUnaligned(glyphs + at);
    alignas(16) uint16_t words[kPackedRows];
    for (uint32_t r = 0; r < kPackedRows; ++r)
        words[r] = static_cast<uint16_t>(clampedGlyphWord(glyphs, glyphBytes, static_cast<uint32_t>(at) + 2 * r));
    return loadAligned(reinterpret_cast<const uint8_t*>(words));
}

// The words of a pack in the making, as in the AVX2 form: the word of the
// current glyph's first column and the one after it stay in registers.
struct PackWindow {
    uint8_t* slot;
    Rows16 current, next;

    QV_SSSE3 void add(uint8_t* words, Rows16 rows, uint32_t column) {
        uint8_t* const glyphSlot = words + size_t{column / 8} * kWordBytes;
        if (glyphSlot != slot) {
            storeAligned(slot, current);
            if (glyphSlot == slot + kWordBytes) [[likely]] {
                current = next;
            } else {
                storeAligned(slot + kWordBytes, next);
                for (uint8_t* between = slot + 2 * kWordBytes; between < glyphSlot; between += kWordBytes)
                    storeAligned(between, zeroRows());
                current = zeroRows();
            }
            next = zeroRows();
            slot = glyphSlot;
        }
        current = orRows(current, movedWithin(rows, column % 8));
        next = orRows(next, movedSpill(rows, column % 8));
    }

    QV_SSSE3 void finish(uint8_t* words, uint8_t* tile, uint32_t width) {
        storeAligned(slot, current);
        storeAligned(slot + kWordBytes, next);
        const uint32_t groups = groupsOf(width);
        for (uint8_t* after = slot + 2 * kWordBytes; after < words + groups * 8 * kWordBytes; after += kWordBytes)
            storeAligned(after, zeroRows());
        for (uint32_t group = 0; group < groups; ++group)
            transposeGroup(words + group * 8 * kWordBytes, tile + group * kPackedGroupBytes);
    }
};

// The pack window fed glyph by glyph. Safe: row firstRow of every glyph and
// the 15 after it lie in the glyph data.
template <TextColors Colors, bool Safe>
struct Ssse3Packer {
    uint8_t* tile;
    uint8_t* words;
    const uint8_t* glyphs;  // from row firstRow of glyph 32 on when Safe
    uint32_t glyphBytes;
    uint32_t rowStart;  // 2 * firstRow when not Safe, else 0
    size_t bytesPerGlyph;
    PackWindow window;

    QV_SSSE3 void put(uint32_t code, uint32_t columns, uint32_t column, uint32_t skip) {
        const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
        Rows16 rows = Safe ? loadUnaligned(glyphs + at) : clampedGlyphRows(glyphs, glyphBytes, at + rowStart);
        if (skip != 0) rows = shiftedRight(rows, 2 * skip);
        window.add(words, oneColourRows<Colors>(andRows(rows, keepLanes(columns))), column);
    }

    QV_SSSE3 void finish(uint32_t width) { window.finish(words, tile, width); }
};

struct AdvanceRange {
    uint32_t narrowest, widest;
};

QV_SSSE3 inline uint32_t extremeByte(__m128i m, bool largest) {
    for (int bytes = 8; bytes >= 1; bytes /= 2) {
        const __m128i shifted = bytes == 8   ? _mm_srli_si128(m, 8)
                                : bytes == 4 ? _mm_srli_si128(m, 4)
                                : bytes == 2 ? _mm_srli_si128(m, 2)
                                             : _mm_srli_si128(m, 1);
        m = largest ? _mm_max_epu8(m, shifted) : _mm_min_epu8(m, shifted);
    }
    return static_cast<uint32_t>(_mm_cvtsi128_si32(m)) & 0xFFu;
}

QV_SSSE3 inline AdvanceRange advanceRange(const uint8_t* advances) {
    __m128i widest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(advances)), narrowest = widest;
    for (uint32_t at = 16; at < kGlyphCount; at += 16) {
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(advances + at));
        widest = _mm_max_epu8(widest, next);
        narrowest = _mm_min_epu8(narrowest, next);
    }
    return {extremeByte(narrowest, false), extremeByte(widest, true)};
}

inline bool allPrintable(const uint8_t* chars, uint32_t count) {
    uint8_t lowest = 0xFF;
    for (uint32_t i = 0; i < count; ++i) lowest = chars[i] < lowest ? chars[i] : lowest;
    return lowest >= kFirstCode;
}

template <TextColors Colors>
QV_SSSE3 inline Rows16 fixedPitchRows(const uint8_t* glyphs, size_t bytesPerGlyph, uint32_t code, __m128i keep) {
    const size_t at = (size_t{code} - kFirstCode) * bytesPerGlyph;
    return oneColourRows<Colors>(andRows(loadUnaligned(glyphs + at), keep));
}

// Every glyph `advance` columns wide, advance + gap = 8: glyph i fills word i.
// Returns the word after the last.
template <TextColors Colors>
QV_SSSE3 inline uint8_t* packAligned(uint8_t* words, const uint8_t* chars, uint32_t count, const uint8_t* glyphs,
                                     size_t bytesPerGlyph, uint32_t advance) {
    const __m128i keep = keepLanes(advance);
    for (uint32_t i = 0; i < count; ++i)
        storeAligned(words + size_t{i} * kWordBytes, fixedPitchRows<Colors>(glyphs, bytesPerGlyph, chars[i], keep));
    return words + size_t{count} * kWordBytes;
}

// The words of a fixed-pitch pack up to the glyph last put: the word after
// it and the part of that glyph that spills into it.
struct PitchedWords {
    uint8_t* end;
    Rows16 spill;

    // A glyph from `column` on, each glyph in a word of its own, one or two
    // after the previous one's.
    QV_SSSE3 void put(uint8_t* words, Rows16 rows, uint32_t column) {
        uint8_t* const first = words + size_t{column / 8} * kWordBytes;
        Rows16 follows = spill;
        if (first != end) {
            storeAligned(end, spill);
            follows = zeroRows();
        }
        storeAligned(first, orRows(movedWithin(rows, column % 8), follows));
        spill = movedSpill(rows, column % 8);
        end = first + kWordBytes;
    }
};

// Counts known to the compiler: one instruction each in WebAssembly, where
// a count in a register costs three.
template <int N>
QV_SSSE3 inline Rows16 shiftedLeftBy(Rows16 v) {
    return {_mm_slli_epi16(v.low, N), _mm_slli_epi16(v.high, N)};
}

template <int N>
QV_SSSE3 inline Rows16 shiftedRightBy(Rows16 v) {
    return {_mm_srli_epi16(v.low, N), _mm_srli_epi16(v.high, N)};
}

// Eight glyphs `Pitch` (9 to 16) columns apart fill `Pitch` words: glyph k
// of them starts in word k Pitch / 8 at column k Pitch % 8, the same for
// every eight, so that the moves are fixed shifts.
template <TextColors Colors, uint32_t Pitch>
struct PitchBlock {
    static_assert(Pitch >= 9 && Pitch <= 16 && 7 * Pitch / 8 + 1 == Pitch - 1);

    template <uint32_t K>
    QV_SSSE3 static inline void put(uint8_t* block, PitchedWords& state, const uint8_t* glyphs, size_t bytesPerGlyph,
                                    uint32_t code, __m128i keep) {
        constexpr uint32_t word = K * Pitch / 8, w = K * Pitch % 8;
        const Rows16 rows = fixedPitchRows<Colors>(glyphs, bytesPerGlyph, code, keep);
        Rows16 follows = state.spill;
        // The block's first glyph follows the previous block's spill word
        // (the first block's "spill" is a 0 word that glyph 0 overwrites);
        // later glyphs skip a word where the previous one ends before it.
        if constexpr (K == 0 || word != (K - 1) * Pitch / 8 + 1) {
            storeAligned(state.end, state.spill);
            follows = zeroRows();
        }
        uint8_t* const first = block + size_t{word} * kWordBytes;
        storeAligned(first, orRows(shiftedLeftBy<2 * w>(rows), follows));
        if constexpr (w == 0) state.spill = zeroRows();
        else state.spill = shiftedRightBy<16 - 2 * w>(rows);
        state.end = first + kWordBytes;
    }

    // The first `count` (1 to 8) glyphs of `chars`.
    QV_SSSE3 static inline void putUpTo8(uint8_t* block, PitchedWords& state, const uint8_t* chars, uint32_t count,
                                         const uint8_t* glyphs, size_t bytesPerGlyph, __m128i keep) {
        put<0>(block, state, glyphs, bytesPerGlyph, chars[0], keep);
        if (count == 1) return;
        put<1>(block, state, glyphs, bytesPerGlyph, chars[1], keep);
        if (count == 2) return;
        put<2>(block, state, glyphs, bytesPerGlyph, chars[2], keep);
        if (count == 3) return;
        put<3>(block, state, glyphs, bytesPerGlyph, chars[3], keep);
        if (count == 4) return;
        put<4>(block, state, glyphs, bytesPerGlyph, chars[4], keep);
        if (count == 5) return;
        put<5>(block, state, glyphs, bytesPerGlyph, chars[5], keep);
        if (count == 6) return;
        put<6>(block, state, glyphs, bytesPerGlyph, chars[6], keep);
        if (count == 7) return;
        put<7>(block, state, glyphs, bytesPerGlyph, chars[7], keep);
    }

    QV_SSSE3 static PitchedWords pack(uint8_t* words, const uint8_t* chars, uint32_t count, const uint8_t* glyphs,
                                      size_t bytesPerGlyph, __m128i keep) {
        PitchedWords state{words, zeroRows()};
        for (uint32_t i = 0; i < count; i += 8)
            putUpTo8(words + size_t{i / 8} * Pitch * kWordBytes, state, chars + i, count - i < 8 ? count - i : 8,
                     glyphs, bytesPerGlyph, keep);
        return state;
    }
};

// Every glyph `advance` columns wide, `pitch` (9 to 16) columns apart.
template <TextColors Colors>
QV_SSSE3 inline PitchedWords packFixedPitch(uint8_t* words, const uint8_t* chars, uint32_t count, const uint8_t* glyphs,
                                            size_t bytesPerGlyph, uint32_t advance, uint32_t pitch) {
    const __m128i keep = keepLanes(advance);
    if (count == 0) return {words, zeroRows()};
    switch (pitch) {
        case 9: return PitchBlock<Colors, 9>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 10: return PitchBlock<Colors, 10>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 11: return PitchBlock<Colors, 11>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 12: return PitchBlock<Colors, 12>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 13: return PitchBlock<Colors, 13>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 14: return PitchBlock<Colors, 14>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        case 15: return PitchBlock<Colors, 15>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
        default: return PitchBlock<Colors, 16>::pack(words, chars, count, glyphs, bytesPerGlyph, keep);
    }
}

// Every glyph `advance` columns wide and `pitch` columns apart, the first
// `shown` wholly inside the span and the next cut to `cut` columns (none
// for 0).
template <TextColors Colors>
QV_SSSE3 inline PackWindow packPitched(uint8_t* words, const uint8_t* chars, uint32_t shown, const uint8_t* glyphs,
                                       size_t bytesPerGlyph, uint32_t advance, uint32_t pitch, uint32_t cut) {
    PitchedWords state =
        pitch == 8 ? PitchedWords{packAligned<Colors>(words, chars, shown, glyphs, bytesPerGlyph, advance), zeroRows()}
                   : packFixedPitch<Colors>(words, chars, shown, glyphs, bytesPerGlyph, advance, pitch);
    if (cut != 0)
        state.put(words, fixedPitchRows<Colors>(glyphs, bytesPerGlyph, chars[shown], keepLanes(cut)), pitch * shown);
    return {state.end, state.spill, zeroRows()};
}

template <TextColors Colors, bool Narrow, bool Safe>
QV_SSSE3 __attribute__((noinline)) PackedString packWalked(uint8_t* tile, uint8_t* words, const uint8_t* chars,
                                                           uint32_t count, uint32_t gap, const StringFont& font,
                                                           const StringPlace& place, uint32_t firstRow) {
    Ssse3Packer<Colors, Safe> packer{tile,
                                     words,
                                     Safe ? font.glyphs + 2 * firstRow : font.glyphs,
                                     font.glyphBytes,
                                     Safe ? 0 : 2 * firstRow,
                                     font.bytesPerGlyph,
                                     {words, zeroRows(), zeroRows()}};
    return packString<Narrow>(packer, chars, count, gap, font, place);
}

}  // namespace

template <TextColors Colors>
QV_SSSE3 PackedString packStringSsse3(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                                      const StringFont& font, const StringPlace& place, uint32_t firstRow) {
    uint8_t* const words = wordsOf(tile);
    const uint32_t limit = place.room < kMaxRowSpan ? place.room : kMaxRowSpan;
    const AdvanceRange advances = advanceRange(font.advances);
    const bool safe = 2 * firstRow + kWordBytes <= font.bytesPerGlyph;
    const uint8_t* const safeGlyphs = safe ? font.glyphs + 2 * firstRow : font.glyphs;
    const uint32_t advance = advances.widest, pitch = advance + gap;
    const bool fixedPitch = safe && place.leftCut == 0 && advances.narrowest == advance && advance != 0 &&
                            advance <= kMostColumns && pitch <= 16 && count != 0;
    if (fixedPitch && allPrintable(chars, count)) {
        // The glyphs wholly inside the span, then, as the string walk does,
        // the one the right edge cuts, unless the span stops short of the
        // edge or x wraps before the string ends.
        const uint32_t fitting = limit < advance ? 0 : (limit - advance) / pitch + 1;
        const uint32_t shown = fitting < count ? fitting : count;
        uint32_t cut = 0, end = shown == 0 ? 0 : pitch * (shown - 1) + advance;
        if (shown != count) {
            const uint32_t column = pitch * shown;
            if (limit != place.room ||
                charactersWrap(chars, shown, count, gap, font.advances, int64_t{place.x} + column))
                return {false, 0};
            if (column < place.room) cut = place.room - column, end = place.room;
        }
        if (end == 0) return {true, 0};
        PackWindow window =
            packPitched<Colors>(words, chars, shown, safeGlyphs, font.bytesPerGlyph, advance, pitch, cut);
        window.finish(words, tile, end);
        return {true, end};
    }
    if (advances.widest <= kMostColumns && safe)
        return packWalked<Colors, true, true>(tile, words, chars, count, gap, font, place, firstRow);
    return packWalked<Colors, false, false>(tile, words, chars, count, gap, font, place, firstRow);
}

template PackedString packStringSsse3<TextColors::kThree>(uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                                          const StringFont&, const StringPlace&, uint32_t);
template PackedString packStringSsse3<TextColors::kOne>(uint8_t*, const uint8_t*, uint32_t, uint32_t,
                                                        const StringFont&, const StringPlace&, uint32_t);

}  // namespace quorvan::text

#endif
