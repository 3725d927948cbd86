// Blending packed text rows: the portable loop and an AVX2 form, the same
// bytes for every row (the NEON form is packed_blend_neon.cpp).
#include "text/packed_blend.h"

#include <cstring>

#include "base/cpu_features.h"
#include "base/small_blocks.h"

#ifdef QUORVAN_X86
#include <immintrin.h>
#endif

namespace quorvan::text {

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

namespace {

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

}  // namespace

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

}  // namespace quorvan::text
