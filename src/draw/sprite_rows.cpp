// Sprite rows: the portable loop and its SSE2 and AVX2 forms. The vector
// forms compare 16 or 32 source bytes with zero at once and blend source and
// destination by that mask; the last, partial block is done again as a full
// block ending at the row's end, which is harmless because blending twice with
// the same source gives the same bytes. Rows shorter than one block take the
// loop.
#include "draw/sprite_rows.h"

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

#ifdef QUORVAN_X86

__attribute__((target("sse2"))) inline void blend16(uint8_t* destination, const uint8_t* source) {
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
    __m128i transparent = _mm_cmpeq_epi8(s, _mm_setzero_si128());
    __m128i out = _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, s));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), out);
}

__attribute__((target("sse2"))) void drawRowSse2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    if (count < 16) return drawRowPortable(destination, source, count);
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) blend16(destination + i, source + i);
    if (i != count) blend16(destination + count - 16, source + count - 16);
}

__attribute__((target("avx2"))) inline void blend32(uint8_t* destination, const uint8_t* source) {
    __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination));
    __m256i transparent = _mm256_cmpeq_epi8(s, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), _mm256_blendv_epi8(s, d, transparent));
}

__attribute__((target("avx2"))) void drawRowAvx2(uint8_t* destination, const uint8_t* source, uint32_t count) {
    if (count < 32) return drawRowSse2(destination, source, count);
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32) blend32(destination + i, source + i);
    if (i != count) blend32(destination + count - 32, source + count - 32);
}

#endif

std::span<const SpriteRowKernel> kernelTable() {
    static const SpriteRowKernel kernels[] = {
        {"portable", drawRowPortable, true},
#ifdef QUORVAN_X86
        {"sse2", drawRowSse2, cpuHas(CpuFeature::Sse2)},
        {"avx2", drawRowAvx2, cpuHas(CpuFeature::Avx2)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const SpriteRowKernel> spriteRowKernels() { return kernelTable(); }

SpriteRowFunction spriteRowFunction() {
    static const SpriteRowFunction best = fastestSupported(spriteRowKernels()).draw;
    return best;
}

}  // namespace quorvan::draw
