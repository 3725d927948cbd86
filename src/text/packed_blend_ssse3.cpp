// Blending packed text rows in 128-bit registers, 16 pixels a block: the
// same bytes as the portable loop for every row.
#include "text/packed_rows_ssse3.h"

#include "text/packed_blend.h"

#ifdef QUORVAN_SSE

#include <tmmintrin.h>
#ifdef QUORVAN_WASM_SIMD
#include <wasm_simd128.h>
#endif

#include <cstring>

#include "base/small_blocks.h"

namespace quorvan::text {
namespace {

#define QV_SSSE3 QUORVAN_TARGET_SSSE3

// Bytes of `table` picked by `indices`, every index below 16. WebAssembly's
// swizzle takes them as they are; the SSE header's form would mask them.
QV_SSSE3 inline __m128i pick(__m128i table, __m128i indices) {
#ifdef QUORVAN_WASM_SIMD
    return (__m128i)wasm_i8x16_swizzle((v128_t)table, (v128_t)indices);
#else
    return _mm_shuffle_epi8(table, indices);
#endif
}

// The codes of 16 pixels, one byte each, from a register whose low 8 bytes
// hold the bits of 32 pixels and whose high 8 bytes hold the same shifted
// right by 4: v for pixels at bits 0-1 and 4-5 of a byte, 4 v for those at
// bits 2-3 and 6-7, so that every pixel's bits lie in a byte's low nibble.
// Half 0 gives pixels 0-15, half 1 pixels 16-31.
struct CodeTables {
    uint8_t pick[2][16];
    uint8_t mask[16];
};

constexpr CodeTables makeCodeTables() {
    CodeTables t{};
    for (uint32_t half = 0; half < 2; ++half)
        for (uint32_t j = 0; j < 16; ++j)
            t.pick[half][j] = static_cast<uint8_t>(4 * half + j / 4 + 8 * ((j % 4) / 2));
    for (uint32_t j = 0; j < 16; ++j) t.mask[j] = j % 2 == 0 ? 0x03 : 0x0C;
    return t;
}
alignas(16) constexpr CodeTables kCodeTables = makeCodeTables();

struct CodeConstants {
    __m128i pickLow, pickHigh, mask;
};

QV_SSSE3 inline CodeConstants codeConstants() {
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(kCodeTables.pick[0])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(kCodeTables.pick[1])),
            _mm_load_si128(reinterpret_cast<const __m128i*>(kCodeTables.mask))};
}

// Each byte's upper nibble in its lower one (the byte above's lower nibble
// comes into the upper, which codesOf masks away).
QV_SSSE3 inline __m128i upperNibbles(__m128i bits) { return _mm_srli_epi16(bits, 4); }

// The bits of 32 pixels in the low 8 bytes of `bits` and beside them the
// same shifted by 4.
QV_SSSE3 inline __m128i withNibbles(__m128i bits) { return _mm_unpacklo_epi64(bits, upperNibbles(bits)); }

QV_SSSE3 inline __m128i codesOf(__m128i nibbles, __m128i pickHalf, const CodeConstants& c) {
    return _mm_and_si128(pick(nibbles, pickHalf), c.mask);
}

// The codes of the 16 pixels of the low 32 bits of `bits`.
QV_SSSE3 inline __m128i codes16(uint64_t bits, const CodeConstants& c) {
    return codesOf(withNibbles(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bits))), c.pickLow, c);
}

// Colours where the code is not 0, else the destination. The palette's
// byte 0 is 0 (paletteOf), so that code 0 picks nothing to mask away.
QV_SSSE3 inline __m128i blendCodes(__m128i codes, __m128i destination, __m128i palette) {
    return _mm_or_si128(pick(palette, codes), _mm_and_si128(_mm_cmpeq_epi8(codes, _mm_setzero_si128()), destination));
}

QV_SSSE3 inline __m128i loadBytes(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The 16 colours of the codes, that of code 0 as 0.
QV_SSSE3 inline __m128i paletteOf(const uint8_t* palette) {
    return _mm_and_si128(loadBytes(palette),
                         _mm_setr_epi8(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1));
}
QV_SSSE3 inline void storeBytes(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// Rows of 4 to 15 pixels: a block of the widest size that fits at the start
// and one at the end, both loaded before either is stored.
template <uint32_t Bytes>
QV_SSSE3 inline void blendTwoSmallBlocks(uint8_t* destination, const uint8_t* row, uint32_t count, __m128i palette,
                                         const CodeConstants& c) {
    const uint32_t last = count - Bytes;
    const __m128i first = codes16(packedBits(row, 0), c), second = codes16(packedBits(row, last), c);
    const __m128i d0 = loadBlock<Bytes>(destination), d1 = loadBlock<Bytes>(destination + last);
    storeBlock<Bytes>(destination, blendCodes(first, d0, palette));
    storeBlock<Bytes>(destination + last, blendCodes(second, d1, palette));
}

// A row of at least 16 pixels: a group of 64 at a time, then blocks of 16,
// then the row's last 16, loaded before any store.
QV_SSSE3 inline void blendWideRow(uint8_t* destination, const uint8_t* row, uint32_t count, __m128i palette,
                                  const CodeConstants& c) {
    const uint32_t last = count - 16;
    const __m128i lastCodes = codes16(packedBits(row, last), c);
    const __m128i lastDestination = loadBytes(destination + last);
    uint32_t i = 0;
    const uint8_t* group = row;
    for (; i + 64 <= count; i += 64, group += kPackedGroupBytes) {
        const __m128i bits = loadBytes(group);
        const __m128i upper = upperNibbles(bits);
        const __m128i low = _mm_unpacklo_epi64(bits, upper), high = _mm_unpackhi_epi64(bits, upper);
        uint8_t* const to = destination + i;
        const __m128i d0 = loadBytes(to), d1 = loadBytes(to + 16), d2 = loadBytes(to + 32), d3 = loadBytes(to + 48);
        storeBytes(to, blendCodes(codesOf(low, c.pickLow, c), d0, palette));
        storeBytes(to + 16, blendCodes(codesOf(low, c.pickHigh, c), d1, palette));
        storeBytes(to + 32, blendCodes(codesOf(high, c.pickLow, c), d2, palette));
        storeBytes(to + 48, blendCodes(codesOf(high, c.pickHigh, c), d3, palette));
    }
    for (; i + 16 <= count; i += 16) {
        uint32_t bits;
        std::memcpy(&bits, group + ((i % 64) / 32) * 8 + ((i % 32) / 16) * 4, 4);
        const __m128i d = loadBytes(destination + i);
        storeBytes(destination + i, blendCodes(codes16(bits, c), d, palette));
    }
    if (i != count) storeBytes(destination + last, blendCodes(lastCodes, lastDestination, palette));
}

// The rows of one width class, the last first.
template <uint32_t Bytes>
QV_SSSE3 __attribute__((noinline)) void blendRowsOf(uint8_t* destination, size_t destinationStride,
                                                    const uint8_t* tile, uint32_t rows, uint32_t count,
                                                    const uint8_t* palette) {
    const __m128i palette16 = paletteOf(palette);
    const CodeConstants c = codeConstants();
    for (uint32_t k = rows; k-- > 0;) {
        uint8_t* const to = destination + k * destinationStride;
        const uint8_t* const row = tile + packedRowOffset(k);
        if constexpr (Bytes == 16) {
            blendWideRow(to, row, count, palette16, c);
        } else if constexpr (Bytes == 0) {
            blendFewPixels(to, row, count, palette);
        } else {
            blendTwoSmallBlocks<Bytes>(to, row, count, palette16, c);
        }
    }
}

}  // namespace

QV_SSSE3 void blendPackedSsse3(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                               uint32_t count, const uint8_t* palette) {
    // Direct calls: Asyncify instruments every function that calls through
    // a pointer in the browser build, since it cannot tell that none of
    // these pauses.
    if (count >= 16) blendRowsOf<16>(destination, destinationStride, tile, rows, count, palette);
    else if (count >= 8) blendRowsOf<8>(destination, destinationStride, tile, rows, count, palette);
    else if (count >= 4) blendRowsOf<4>(destination, destinationStride, tile, rows, count, palette);
    else blendRowsOf<0>(destination, destinationStride, tile, rows, count, palette);
}

}  // namespace quorvan::text

#endif
