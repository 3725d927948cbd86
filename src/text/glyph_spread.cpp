// Glyph spreading: the portable loop, one row word per row through a table
// of value bytes, and SSSE3 and AVX2 forms that take four rows of a glyph at
// once (the SSSE3 one is also the browser build's WebAssembly SIMD form; the
// NEON form is glyph_spread_neon.cpp).
#include "text/glyph_spread.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "base/cpu_features.h"
#include "text/glyph_spread_neon.h"
#include "text/placed_glyph_row.h"

#ifdef QUORVAN_SSE
#include <immintrin.h>
#endif

namespace quorvan::text {
namespace {

// For each glyph byte, its four columns' values as four bytes, lowest first.
constexpr std::array<uint32_t, 256> makeValueBytes() {
    std::array<uint32_t, 256> bytes{};
    for (uint32_t b = 0; b < 256; ++b)
        for (uint32_t column = 0; column < 4; ++column) bytes[b] |= ((b >> (2 * column)) & 3u) << (8 * column);
    return bytes;
}
inline constexpr std::array<uint32_t, 256> kValueBytes = makeValueBytes();

// Eight value bytes from the low 16 bits of a row word.
inline uint64_t eightValues(uint32_t word) {
    return uint64_t{kValueBytes[word & 0xFFu]} | (uint64_t{kValueBytes[(word >> 8) & 0xFFu]} << 32);
}

template <TextColors Colors>
inline void spreadRowPortable(uint8_t* target, const PlacedGlyph& p, uint32_t r, const SpreadFont& font) {
    const uint32_t word = rowWord<Colors>(p, r, font);
    const uint64_t spread[2] = {eightValues(word), eightValues(word >> 16)};
    std::memcpy(target, spread, 16);
}

template <TextColors Colors>
void spreadPortable(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed, uint32_t count,
                    uint32_t firstRow, uint32_t rowCount, const SpreadFont& font) {
    for (uint32_t g = 0; g < count; ++g) {
        // A copy, so that the stores into the tile do not make the compiler
        // read the placement again for every row.
        const PlacedGlyph p = placed[g];
        uint8_t* target = tile + p.column;
        for (uint32_t r = firstRow; r < firstRow + rowCount; ++r, target += tileStride)
            spreadRowPortable<Colors>(target, p, r, font);
    }
}

#ifdef QUORVAN_SSE

// Four rows of a glyph whose rows are at most 4 bytes apart lie in 16
// bytes. Both 128-bit lanes get those bytes; one byte shuffle then gives
// lane 0 the row words [w0, w1, w0, w1] and lane 1 [w2, w3, w2, w3]. One
// shift moves the words by the glyph's left cut, and after the cut to the
// drawn columns the copies in the upper half of each lane move by 4 bits
// more, so that every column's two
// bits lie in bits 0..3 of some byte: columns 4b and 4b + 2 of a row word as
// v, columns 4b + 1 and 4b + 3 as 4v. Two more byte shuffles and a mask
// make the 16 codes of each of the four rows.
struct VectorTables {
    uint8_t gather[5][32];  // per row distance 0..4
    uint8_t even[32];       // codes of w0 (lane 0) and w2 (lane 1)
    uint8_t odd[32];        // codes of w1 and w3
    uint8_t mask[32];
};

constexpr VectorTables makeVectorTables() {
    VectorTables t{};
    for (uint32_t rowBytes = 0; rowBytes <= 4; ++rowBytes)
        for (uint32_t lane = 0; lane < 2; ++lane)
            for (uint32_t dword = 0; dword < 4; ++dword)
                for (uint32_t b = 0; b < 4; ++b)
                    t.gather[rowBytes][16 * lane + 4 * dword + b] =
                        static_cast<uint8_t>((2 * lane + dword % 2) * rowBytes + b);
    for (uint32_t lane = 0; lane < 2; ++lane)
        for (uint32_t b = 0; b < 4; ++b)
            for (uint32_t t2 = 0; t2 < 4; ++t2) {
                const uint32_t at = 16 * lane + 4 * b + t2;
                const uint32_t source = (t2 < 2 ? 0 : 8) + b;  // dword 0 or its copy shifted by 4, in dword 2
                t.even[at] = static_cast<uint8_t>(source);
                t.odd[at] = static_cast<uint8_t>(source + 4);
                t.mask[at] = t2 % 2 == 0 ? 0x03 : 0x0C;
            }
    return t;
}
alignas(32) constexpr VectorTables kVectorTables = makeVectorTables();

// The AVX2 form's two lanes one after the other: rows 0 and 1 from the
// first half of each table, rows 2 and 3 from the second; the copies in
// dwords 2 and 3 move by 4 bits with an unpack, for want of a variable
// shift.
template <TextColors Colors>
QUORVAN_TARGET_SSSE3 inline void spreadTwoRows(__m128i bytes, __m128i gather, __m128i shift, __m128i keep,
                                               uint8_t* target, size_t stride) {
    const __m128i even = _mm_load_si128(reinterpret_cast<const __m128i*>(kVectorTables.even));
    const __m128i odd = _mm_load_si128(reinterpret_cast<const __m128i*>(kVectorTables.odd));
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kVectorTables.mask));
    __m128i words = _mm_and_si128(_mm_srl_epi32(_mm_shuffle_epi8(bytes, gather), shift), keep);
    if constexpr (Colors == TextColors::kOne)
        words = _mm_and_si128(_mm_andnot_si128(_mm_srli_epi32(words, 1), words), _mm_set1_epi32(0x55555555));
    words = _mm_unpacklo_epi64(words, _mm_srli_epi32(words, 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm_and_si128(_mm_shuffle_epi8(words, even), mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + stride), _mm_and_si128(_mm_shuffle_epi8(words, odd), mask));
}

template <TextColors Colors>
QUORVAN_TARGET_SSSE3 void spreadSsse3(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed, uint32_t count,
                                      uint32_t firstRow, uint32_t rowCount, const SpreadFont& font) {
    const uint32_t rowBytes = font.rowBytes;
    const uint32_t end = firstRow + rowCount;
    if (rowBytes > 4) return spreadPortable<Colors>(tile, tileStride, placed, count, firstRow, rowCount, font);
    const __m128i gather01 = _mm_load_si128(reinterpret_cast<const __m128i*>(kVectorTables.gather[rowBytes]));
    const __m128i gather23 = _mm_load_si128(reinterpret_cast<const __m128i*>(kVectorTables.gather[rowBytes] + 16));
    const size_t stride = tileStride;
    for (uint32_t g = 0; g < count; ++g) {
        const PlacedGlyph p = placed[g];
        uint8_t* target = tile + p.column;
        uint32_t r = firstRow;
        if (p.inside) {
            const uint8_t* glyphRows = font.glyphs + p.glyphStart;
            const uint32_t available = font.glyphBytes - p.glyphStart;
            const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(p.shift));
            const __m128i keep = _mm_set1_epi32(static_cast<int>(p.keep));
            for (uint32_t at = r * rowBytes; r + 4 <= end && at + 16 <= available;
                 r += 4, at += 4 * rowBytes, target += 4 * stride) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphRows + at));
                spreadTwoRows<Colors>(bytes, gather01, shift, keep, target, stride);
                spreadTwoRows<Colors>(bytes, gather23, shift, keep, target + 2 * stride, stride);
            }
        }
        for (; r < end; ++r, target += stride) spreadRowPortable<Colors>(target, p, r, font);
    }
}

#endif

#ifdef QUORVAN_X86

template <TextColors Colors>
__attribute__((target("avx2"))) void spreadAvx2(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed,
                                                uint32_t count, uint32_t firstRow, uint32_t rowCount,
                                                const SpreadFont& font) {
    const uint32_t rowBytes = font.rowBytes;
    const uint32_t end = firstRow + rowCount;
    if (rowBytes > 4) return spreadPortable<Colors>(tile, tileStride, placed, count, firstRow, rowCount, font);
    const __m256i gather = _mm256_load_si256(reinterpret_cast<const __m256i*>(kVectorTables.gather[rowBytes]));
    const __m256i even = _mm256_load_si256(reinterpret_cast<const __m256i*>(kVectorTables.even));
    const __m256i odd = _mm256_load_si256(reinterpret_cast<const __m256i*>(kVectorTables.odd));
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(kVectorTables.mask));
    const __m256i ones = _mm256_set1_epi32(0x55555555);
    const __m256i copiesBy4 = _mm256_setr_epi32(0, 0, 4, 4, 0, 0, 4, 4);
    const size_t stride = tileStride;
    for (uint32_t g = 0; g < count; ++g) {
        const PlacedGlyph p = placed[g];
        uint8_t* target = tile + p.column;
        uint32_t r = firstRow;
        if (p.inside) {
            const uint8_t* glyphRows = font.glyphs + p.glyphStart;
            // Rows whose 16 bytes from the row's start lie in the glyph data
            // (the row word needs only 4 of them).
            const uint32_t available = font.glyphBytes - p.glyphStart;
            const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(p.shift));
            const __m256i keep = _mm256_set1_epi32(static_cast<int>(p.keep));
            for (uint32_t at = r * rowBytes; r + 4 <= end && at + 16 <= available;
                 r += 4, at += 4 * rowBytes, target += 4 * stride) {
                const __m256i bytes =
                    _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(glyphRows + at)));
                __m256i words = _mm256_and_si256(_mm256_srl_epi32(_mm256_shuffle_epi8(bytes, gather), shift), keep);
                if constexpr (Colors == TextColors::kOne)
                    words = _mm256_and_si256(_mm256_andnot_si256(_mm256_srli_epi32(words, 1), words), ones);
                words = _mm256_srlv_epi32(words, copiesBy4);
                const __m256i rows02 = _mm256_and_si256(_mm256_shuffle_epi8(words, even), mask);
                const __m256i rows13 = _mm256_and_si256(_mm256_shuffle_epi8(words, odd), mask);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target), _mm256_castsi256_si128(rows02));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + stride), _mm256_castsi256_si128(rows13));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * stride), _mm256_extracti128_si256(rows02, 1));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * stride), _mm256_extracti128_si256(rows13, 1));
            }
        }
        for (; r < end; ++r, target += stride) spreadRowPortable<Colors>(target, p, r, font);
    }
}

#endif

std::span<const GlyphSpreadKernel> kernelTable() {
    static const GlyphSpreadKernel kernels[] = {
        {"portable", spreadPortable<TextColors::kThree>, spreadPortable<TextColors::kOne>, true},
#ifdef QUORVAN_SSE
        {"ssse3", spreadSsse3<TextColors::kThree>, spreadSsse3<TextColors::kOne>, cpuHas(CpuFeature::Ssse3)},
#endif
#ifdef QUORVAN_X86
        {"avx2", spreadAvx2<TextColors::kThree>, spreadAvx2<TextColors::kOne>, cpuHas(CpuFeature::Avx2)},
#endif
#ifdef QUORVAN_ARM64
        {"neon", spreadNeon<TextColors::kThree>, spreadNeon<TextColors::kOne>, cpuHas(CpuFeature::Neon)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const GlyphSpreadKernel> glyphSpreadKernels() { return kernelTable(); }

const GlyphSpreadKernel& glyphSpreadKernel() {
    static const GlyphSpreadKernel& best = fastestSupported(glyphSpreadKernels());
    return best;
}

}  // namespace quorvan::text
