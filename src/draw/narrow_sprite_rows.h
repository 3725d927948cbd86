// Sprite rows of fewer than 16 bytes. The byte-by-byte row and the row of
// two overlapping blocks serve every vector form (SSE2 here, NEON in
// sprite_rows_neon.cpp); where SSE2 is there (every x86-64 processor, and
// WebAssembly SIMD, through the SSE headers), small sprites (a cursor, a
// bullet, a clipped corner) are drawn by this code straight from the
// drawing call, without the dispatch to a vector form; the SSE2 and AVX2
// forms run the same code for these widths.
//
// A row of 4 to 15 bytes is two blocks of 4 or 8 bytes, one at its start and
// one ending at its end, both loaded before either is stored, so the overlap
// is blended from the bytes as they were. Rows below 4 bytes go byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

namespace quorvan::draw {

// A row of 1 to 3 bytes: a select per byte.
inline void drawFewBytes(uint8_t* destination, const uint8_t* source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t s = source[i];
        destination[i] = s != 0 ? s : destination[i];
    }
}

// A row of Block::kBytes to 2 * Block::kBytes bytes as two overlapping
// blocks; Block gives load, store and the select of a vector of kBytes.
template <typename Block>
inline void drawTwoBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - Block::kBytes;
    const auto s0 = Block::load(source), s1 = Block::load(source + last);
    const auto d0 = Block::load(destination), d1 = Block::load(destination + last);
    Block::store(destination, Block::select(s0, d0));
    Block::store(destination + last, Block::select(s1, d1));
}

}  // namespace quorvan::draw

#if defined(__SSE2__) && defined(QUORVAN_SSE)
#define QUORVAN_NARROW_SPRITE_ROWS 1

#include <emmintrin.h>
#ifdef QUORVAN_WASM_SIMD
#include <wasm_simd128.h>
#endif

#include "base/small_blocks.h"

namespace quorvan::draw {

// A block of 4, 8 or 16 bytes in an SSE2 register. Where the source is 0,
// OR-ing it into the kept destination changes nothing.
template <uint32_t Bytes>
struct SseBlock {
    static constexpr uint32_t kBytes = Bytes;
    using Vector = __m128i;
    static Vector load(const uint8_t* p) { return loadBlock<Bytes>(p); }
    static void store(uint8_t* p, Vector v) { storeBlock<Bytes>(p, v); }
    static Vector select(Vector source, Vector destination) {
        const __m128i transparent = _mm_cmpeq_epi8(source, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(transparent, destination), source);
    }
};

#ifdef QUORVAN_WASM_SIMD
// Rows of exactly 8 bytes, two to a vector, for rows that do not overlap
// each other (destinationStride of 8 or more): the pair's bytes are loaded
// before either row is stored.
inline void drawEightBytePairs(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                               size_t sourceStride, uint32_t rows) {
    uint32_t r = 0;
    for (; r + 2 <= rows; r += 2, destination += 2 * destinationStride, source += 2 * sourceStride) {
        const v128_t s = wasm_v128_load64_lane(source + sourceStride, wasm_v128_load64_zero(source), 1);
        const v128_t d = wasm_v128_load64_lane(destination + destinationStride, wasm_v128_load64_zero(destination), 1);
        const v128_t v = SseBlock<16>::select(s, d);
        wasm_v128_store64_lane(destination, v, 0);
        wasm_v128_store64_lane(destination + destinationStride, v, 1);
    }
    if (r != rows) {
        using Block = SseBlock<8>;
        Block::store(destination, Block::select(Block::load(source), Block::load(destination)));
    }
}
#endif

template <uint32_t Bytes>
inline void drawNarrowRowsOf(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                             size_t sourceStride, uint32_t count, uint32_t rows) {
    using Block = SseBlock<Bytes>;
    if constexpr (Bytes == 1) {
        for (uint32_t r = 0; r < rows; ++r, destination += destinationStride, source += sourceStride)
            drawFewBytes(destination, source, count);
    } else if (count == Bytes) {
        // Rows of exactly one block, as sprites 4 or 8 pixels wide have.
#ifdef QUORVAN_WASM_SIMD
        if constexpr (Bytes == 8) {
            if (destinationStride >= 8)
                return drawEightBytePairs(destination, destinationStride, source, sourceStride, rows);
        }
#endif
        for (uint32_t r = 0; r < rows; ++r, destination += destinationStride, source += sourceStride)
            Block::store(destination, Block::select(Block::load(source), Block::load(destination)));
    } else {
        for (uint32_t r = 0; r < rows; ++r, destination += destinationStride, source += sourceStride)
            drawTwoBlocks<Block>(destination, source, count);
    }
}

// `rows` rows of `count` bytes, 1 to 15, top to bottom. In the browser build
// drawn in place in the drawing call: left to itself, the compiler makes it
// a call there, for which the engine saves and restores the caller's live
// registers. Native compilers inline it by themselves.
#ifdef QUORVAN_WASM_SIMD
[[gnu::always_inline]]
#endif
inline void drawNarrowRows(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                           size_t sourceStride, uint32_t count, uint32_t rows) {
    if (count >= 8) {
        drawNarrowRowsOf<8>(destination, destinationStride, source, sourceStride, count, rows);
    } else if (count >= 4) {
        drawNarrowRowsOf<4>(destination, destinationStride, source, sourceStride, count, rows);
    } else {
        drawNarrowRowsOf<1>(destination, destinationStride, source, sourceStride, count, rows);
    }
}

}  // namespace quorvan::draw

#endif
