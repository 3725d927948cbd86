// Sprite rows: the portable loop and its SSE2 and AVX2 forms (the NEON form
// is sprite_rows_neon.cpp, the WebAssembly SIMD form sprite_rows_wasm.cpp).
//
// The vector forms compare a block of 4 to 32 source bytes with zero at once
// and keep the destination bytes where the source is 0. A row that is not a
// whole number of blocks ends with one more block that ends at the row's end
// and overlaps the block before it. That block's destination bytes are
// loaded before the row's first store, so it never waits for bytes just
// stored, and blending the overlap from the bytes as they were gives what
// the block before stored. Rows of up to two blocks of the widest vector are
// two overlapping blocks of the width that fits (8 to 16 bytes: two of 8),
// rows of up to four blocks are four, all without a loop, and rows below 4
// bytes go byte by byte. The width class of a sprite is settled once for all
// its rows. Rows under 16 bytes are narrow_sprite_rows.h's.
#include "draw/sprite_rows.h"

#include "base/cpu_features.h"
#include "draw/narrow_sprite_rows.h"
#include "draw/sprite_rows_neon.h"
#include "draw/sprite_rows_wasm.h"

#ifdef QUORVAN_NARROW_SPRITE_ROWS
#include <immintrin.h>
#endif

namespace quorvan::draw {
namespace {

void drawRowPortable(uint8_t* destination, const uint8_t* source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        if (source[i] != 0) destination[i] = source[i];
}

void drawRowsPortable(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceStride,
                      uint32_t count, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r)
        drawRowPortable(destination + r * destinationStride, source + r * sourceStride, count);
}

#ifdef QUORVAN_NARROW_SPRITE_ROWS

enum class Rows { kTwoBlocks, kFourBlocks, kBlocks };

#ifdef QUORVAN_X86
struct AvxBlock {
    static constexpr uint32_t kBytes = 32;
    using Vector = __m256i;
    __attribute__((target("avx2"))) static Vector load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static void store(uint8_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    __attribute__((target("avx2"))) static Vector select(Vector source, Vector destination) {
        return _mm256_blendv_epi8(source, destination, _mm256_cmpeq_epi8(source, _mm256_setzero_si256()));
    }
};

// A row of kBytes to 2 * kBytes bytes: one block at its start, one at its
// end, both loaded before either is stored. drawTwoBlocks of
// narrow_sprite_rows.h compiled for AVX2: a function without that target
// cannot pass 32-byte blocks.
template <typename Block>
__attribute__((target("avx2"))) inline void drawTwoWideBlocks(uint8_t* destination, const uint8_t* source,
                                                              uint32_t count) {
    const uint32_t last = count - Block::kBytes;
    const auto s0 = Block::load(source), s1 = Block::load(source + last);
    const auto d0 = Block::load(destination), d1 = Block::load(destination + last);
    Block::store(destination, Block::select(s0, d0));
    Block::store(destination + last, Block::select(s1, d1));
}

// A row of 2 * kBytes to 4 * kBytes bytes: two blocks at its start, two at
// its end, all loaded before any is stored.
template <typename Block>
__attribute__((target("avx2"))) inline void drawFourBlocks(uint8_t* destination, const uint8_t* source,
                                                           uint32_t count) {
    constexpr uint32_t k = Block::kBytes;
    const uint32_t last = count - 2 * k;
    const auto s0 = Block::load(source), s1 = Block::load(source + k);
    const auto s2 = Block::load(source + last), s3 = Block::load(source + last + k);
    const auto d0 = Block::load(destination), d1 = Block::load(destination + k);
    const auto d2 = Block::load(destination + last), d3 = Block::load(destination + last + k);
    Block::store(destination, Block::select(s0, d0));
    Block::store(destination + k, Block::select(s1, d1));
    Block::store(destination + last, Block::select(s2, d2));
    Block::store(destination + last + k, Block::select(s3, d3));
}

// A row of at least kBytes bytes: whole blocks, then the overlapping last
// block from the bytes loaded before the first store.
template <typename Block>
__attribute__((target("avx2"))) inline void drawBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - Block::kBytes;
    const auto tailSource = Block::load(source + last), tailDestination = Block::load(destination + last);
    uint32_t i = 0;
    for (; i + Block::kBytes <= count; i += Block::kBytes)
        Block::store(destination + i, Block::select(Block::load(source + i), Block::load(destination + i)));
    if (i != count) Block::store(destination + last, Block::select(tailSource, tailDestination));
}

// All rows of one width class. One function per class and form, so that
// each keeps only the registers it needs; the dispatch jumps to it.
template <Rows Kind, typename Block>
__attribute__((target("avx2"), noinline)) void drawRowsOf(uint8_t* destination, size_t destinationStride,
                                                          const uint8_t* source, size_t sourceStride, uint32_t count,
                                                          uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* const to = destination + r * destinationStride;
        const uint8_t* const from = source + r * sourceStride;
        if constexpr (Kind == Rows::kTwoBlocks) {
            drawTwoWideBlocks<Block>(to, from, count);
        } else if constexpr (Kind == Rows::kFourBlocks) {
            drawFourBlocks<Block>(to, from, count);
        } else {
            drawBlocks<Block>(to, from, count);
        }
    }
}

#endif

// The SSE2 form must not execute AVX instructions, so its functions are
// compiled for SSE2 alone.
template <Rows Kind>
QUORVAN_TARGET_SSE2 __attribute__((noinline)) void drawRowsSse2Of(uint8_t* destination, size_t destinationStride,
                                                                  const uint8_t* source, size_t sourceStride,
                                                                  uint32_t count, uint32_t rows) {
    using Block = SseBlock<16>;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* const to = destination + r * destinationStride;
        const uint8_t* const from = source + r * sourceStride;
        if constexpr (Kind == Rows::kTwoBlocks) {
            drawTwoBlocks<Block>(to, from, count);
        } else {
            const uint32_t last = count - 16;
            const __m128i tailSource = Block::load(from + last), tailDestination = Block::load(to + last);
            uint32_t i = 0;
            for (; i + 16 <= count; i += 16)
                Block::store(to + i, Block::select(Block::load(from + i), Block::load(to + i)));
            if (i != count) Block::store(to + last, Block::select(tailSource, tailDestination));
        }
    }
}

QUORVAN_TARGET_SSE2 void drawRowsSse2(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                                      size_t sourceStride, uint32_t count, uint32_t rows) {
    if (count < 16) return drawNarrowRows(destination, destinationStride, source, sourceStride, count, rows);
    SpriteRowsFunction rowsOf = count > 32 ? drawRowsSse2Of<Rows::kBlocks> : drawRowsSse2Of<Rows::kTwoBlocks>;
    rowsOf(destination, destinationStride, source, sourceStride, count, rows);
}

QUORVAN_TARGET_SSE2 void drawRowSse2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsSse2(destination, 0, source, 0, count, 1);
}

#ifdef QUORVAN_X86
__attribute__((target("avx2"))) void drawRowsAvx2(uint8_t* destination, size_t destinationStride,
                                                  const uint8_t* source, size_t sourceStride, uint32_t count,
                                                  uint32_t rows) {
    if (count < 16) return drawNarrowRows(destination, destinationStride, source, sourceStride, count, rows);
    SpriteRowsFunction rowsOf = drawRowsOf<Rows::kTwoBlocks, SseBlock<16>>;
    if (count > 128) rowsOf = drawRowsOf<Rows::kBlocks, AvxBlock>;
    else if (count > 64) rowsOf = drawRowsOf<Rows::kFourBlocks, AvxBlock>;
    else if (count >= 32) rowsOf = drawRowsOf<Rows::kTwoBlocks, AvxBlock>;
    rowsOf(destination, destinationStride, source, sourceStride, count, rows);
}

__attribute__((target("avx2"))) void drawRowAvx2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsAvx2(destination, 0, source, 0, count, 1);
}

#endif
#endif

std::span<const SpriteRowKernel> kernelTable() {
    static const SpriteRowKernel kernels[] = {
        {"portable", drawRowPortable, drawRowsPortable, true},
#ifdef QUORVAN_NARROW_SPRITE_ROWS
        {"sse2", drawRowSse2, drawRowsSse2, cpuHas(CpuFeature::Sse2)},
#ifdef QUORVAN_X86
        {"avx2", drawRowAvx2, drawRowsAvx2, cpuHas(CpuFeature::Avx2)},
#endif
#endif
#ifdef QUORVAN_WASM_SIMD
        {"simd128", drawRowSimd128, drawRowsSimd128, cpuHas(CpuFeature::Simd128)},
#endif
#ifdef QUORVAN_ARM64
        {"neon", drawRowNeon, drawRowsNeon, cpuHas(CpuFeature::Neon)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const SpriteRowKernel> spriteRowKernels() { return kernelTable(); }

void drawSpriteRowsCut(const VideoMemory& video, uint32_t firstOffset, const uint8_t* source, size_t sourceStride,
                       uint32_t count, uint32_t rows, SpriteRowFunction draw) {
    video.forEachRow(firstOffset, count, rows, video.bytesPerLine(),
                     [&](uint64_t row, Run run) { draw(run.pixels, source + row * sourceStride, run.count); });
}

}  // namespace quorvan::draw
