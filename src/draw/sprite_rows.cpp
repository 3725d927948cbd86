// Sprite rows: the portable loop and its SSE2 and AVX2 forms.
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
// its rows.
#include "draw/sprite_rows.h"

#include <cstring>

#include "frame/cpu_features.h"

#ifdef QUORVAN_X86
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

#ifdef QUORVAN_X86

// Rows of 1 to 3 bytes: a select per byte, without a branch.
inline void drawFewBytes(uint8_t* destination, const uint8_t* source, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t s = source[i];
        destination[i] = s != 0 ? s : destination[i];
    }
}

// Blocks of 4, 8 and 16 bytes in an SSE2 register. Where the source is 0,
// OR-ing it into the kept destination changes nothing.
template <uint32_t Bytes>
struct SseBlock {
    static constexpr uint32_t kBytes = Bytes;
    using Vector = __m128i;
    __attribute__((target("sse2"))) static Vector load(const uint8_t* p) {
        if constexpr (Bytes == 16) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        } else if constexpr (Bytes == 8) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        } else {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return _mm_cvtsi32_si128(static_cast<int>(v));
        }
    }
    __attribute__((target("sse2"))) static void store(uint8_t* p, Vector v) {
        if constexpr (Bytes == 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        } else if constexpr (Bytes == 8) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        } else {
            const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
            std::memcpy(p, &low, 4);
        }
    }
    __attribute__((target("sse2"))) static Vector select(Vector source, Vector destination) {
        const __m128i transparent = _mm_cmpeq_epi8(source, _mm_setzero_si128());
        return _mm_or_si128(_mm_and_si128(transparent, destination), source);
    }
};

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
// end, both loaded before either is stored.
template <typename Block>
__attribute__((target("avx2"))) inline void drawTwoBlocks(uint8_t* destination, const uint8_t* source,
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

enum class Rows { kBytes, kTwoBlocks, kFourBlocks, kBlocks };

// All rows of one width class. One function per class and form, so that
// each keeps only the registers it needs; the dispatch jumps to it.
template <Rows Kind, typename Block>
__attribute__((target("avx2"), noinline)) void drawRowsOf(uint8_t* destination, size_t destinationStride,
                                                          const uint8_t* source, size_t sourceStride, uint32_t count,
                                                          uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* const to = destination + r * destinationStride;
        const uint8_t* const from = source + r * sourceStride;
        if constexpr (Kind == Rows::kBytes) {
            drawFewBytes(to, from, count);
        } else if constexpr (Kind == Rows::kTwoBlocks) {
            drawTwoBlocks<Block>(to, from, count);
        } else if constexpr (Kind == Rows::kFourBlocks) {
            drawFourBlocks<Block>(to, from, count);
        } else {
            drawBlocks<Block>(to, from, count);
        }
    }
}

// The SSE2 form must not execute AVX instructions, so its functions are
// compiled for SSE2 alone.
template <Rows Kind, uint32_t Bytes>
__attribute__((target("sse2"), noinline)) void drawRowsSse2Of(uint8_t* destination, size_t destinationStride,
                                                              const uint8_t* source, size_t sourceStride,
                                                              uint32_t count, uint32_t rows) {
    using Block = SseBlock<Bytes>;
    for (uint32_t r = 0; r < rows; ++r) {
        uint8_t* const to = destination + r * destinationStride;
        const uint8_t* const from = source + r * sourceStride;
        if constexpr (Kind == Rows::kBytes) {
            drawFewBytes(to, from, count);
        } else if constexpr (Kind == Rows::kTwoBlocks) {
            const uint32_t last = count - Bytes;
            const __m128i s0 = Block::load(from), s1 = Block::load(from + last);
            const __m128i d0 = Block::load(to), d1 = Block::load(to + last);
            Block::store(to, Block::select(s0, d0));
            Block::store(to + last, Block::select(s1, d1));
        } else {
            const uint32_t last = count - Bytes;
            const __m128i tailSource = Block::load(from + last), tailDestination = Block::load(to + last);
            uint32_t i = 0;
            for (; i + Bytes <= count; i += Bytes)
                Block::store(to + i, Block::select(Block::load(from + i), Block::load(to + i)));
            if (i != count) Block::store(to + last, Block::select(tailSource, tailDestination));
        }
    }
}

__attribute__((target("sse2"))) void drawRowsSse2(uint8_t* destination, size_t destinationStride,
                                                  const uint8_t* source, size_t sourceStride, uint32_t count,
                                                  uint32_t rows) {
    SpriteRowsFunction rowsOf = drawRowsSse2Of<Rows::kBytes, 4>;
    if (count > 32) rowsOf = drawRowsSse2Of<Rows::kBlocks, 16>;
    else if (count >= 16) rowsOf = drawRowsSse2Of<Rows::kTwoBlocks, 16>;
    else if (count >= 8) rowsOf = drawRowsSse2Of<Rows::kTwoBlocks, 8>;
    else if (count >= 4) rowsOf = drawRowsSse2Of<Rows::kTwoBlocks, 4>;
    rowsOf(destination, destinationStride, source, sourceStride, count, rows);
}

__attribute__((target("sse2"))) void drawRowSse2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsSse2(destination, 0, source, 0, count, 1);
}

__attribute__((target("avx2"))) void drawRowsAvx2(uint8_t* destination, size_t destinationStride,
                                                  const uint8_t* source, size_t sourceStride, uint32_t count,
                                                  uint32_t rows) {
    SpriteRowsFunction rowsOf = drawRowsOf<Rows::kBytes, AvxBlock>;
    if (count > 128) rowsOf = drawRowsOf<Rows::kBlocks, AvxBlock>;
    else if (count > 64) rowsOf = drawRowsOf<Rows::kFourBlocks, AvxBlock>;
    else if (count >= 32) rowsOf = drawRowsOf<Rows::kTwoBlocks, AvxBlock>;
    else if (count >= 16) rowsOf = drawRowsOf<Rows::kTwoBlocks, SseBlock<16>>;
    else if (count >= 8) rowsOf = drawRowsOf<Rows::kTwoBlocks, SseBlock<8>>;
    else if (count >= 4) rowsOf = drawRowsOf<Rows::kTwoBlocks, SseBlock<4>>;
    rowsOf(destination, destinationStride, source, sourceStride, count, rows);
}

__attribute__((target("avx2"))) void drawRowAvx2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsAvx2(destination, 0, source, 0, count, 1);
}

#endif

std::span<const SpriteRowKernel> kernelTable() {
    static const SpriteRowKernel kernels[] = {
        {"portable", drawRowPortable, drawRowsPortable, true},
#ifdef QUORVAN_X86
        {"sse2", drawRowSse2, drawRowsSse2, cpuHas(CpuFeature::Sse2)},
        {"avx2", drawRowAvx2, drawRowsAvx2, cpuHas(CpuFeature::Avx2)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const SpriteRowKernel> spriteRowKernels() { return kernelTable(); }

}  // namespace quorvan::draw
