// Text rows: the portable loop and its SSSE3 and AVX2 forms (the NEON form
// is row_blend_neon.cpp). The vector forms look the colours of 16 or 32
// values up at once (a byte shuffle over the palette) and keep the
// destination where the value is 0; the last, partial block is done again
// as a full block ending at the row's end, which is harmless because
// blending twice with the same values gives the same bytes. Rows shorter
// than one block take the next smaller form.
#include "text/row_blend.h"

#include <cstddef>

#include "base/cpu_features.h"
#include "text/row_blend_neon.h"

#ifdef QUORVAN_SSE
#include <immintrin.h>
#endif

namespace quorvan::text {
namespace {

void blendPortable(uint8_t* destination, const uint8_t* values, uint32_t count, const uint8_t* palette) {
    for (uint32_t i = 0; i < count; ++i)
        if (values[i] != 0) destination[i] = palette[values[i] & 15u];
}

#ifdef QUORVAN_SSE

QUORVAN_TARGET_SSSE3 inline void blend16(uint8_t* destination, const uint8_t* values, __m128i palette) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(destination));
    __m128i colors = _mm_shuffle_epi8(palette, v);
    __m128i transparent = _mm_cmpeq_epi8(v, _mm_setzero_si128());
    __m128i out = _mm_or_si128(_mm_and_si128(transparent, d), _mm_andnot_si128(transparent, colors));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination), out);
}

QUORVAN_TARGET_SSSE3 void blendSsse3(uint8_t* destination, const uint8_t* values, uint32_t count,
                                     const uint8_t* palette) {
    if (count < 16) return blendPortable(destination, values, count, palette);
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(palette));
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) blend16(destination + i, values + i, p);
    if (i != count) blend16(destination + count - 16, values + count - 16, p);
}

#endif

#ifdef QUORVAN_X86

__attribute__((target("avx2"))) inline void blend32(uint8_t* destination, const uint8_t* values, __m256i palette) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(destination));
    __m256i colors = _mm256_shuffle_epi8(palette, v);
    __m256i transparent = _mm256_cmpeq_epi8(v, _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(destination), _mm256_blendv_epi8(colors, d, transparent));
}

__attribute__((target("avx2"))) void blendAvx2(uint8_t* destination, const uint8_t* values, uint32_t count,
                                               const uint8_t* palette) {
    if (count < 32) return blendSsse3(destination, values, count, palette);
    const __m256i p = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(palette)));
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32) blend32(destination + i, values + i, p);
    if (i != count) blend32(destination + count - 32, values + count - 32, p);
}

#endif

std::span<const RowBlendKernel> kernelTable() {
    static const RowBlendKernel kernels[] = {
        {"portable", blendPortable, true},
#ifdef QUORVAN_SSE
        {"ssse3", blendSsse3, cpuHas(CpuFeature::Ssse3)},
#endif
#ifdef QUORVAN_X86
        {"avx2", blendAvx2, cpuHas(CpuFeature::Avx2)},
#endif
#ifdef QUORVAN_ARM64
        {"neon", blendRowNeon, cpuHas(CpuFeature::Neon)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const RowBlendKernel> rowBlendKernels() { return kernelTable(); }

RowBlendFunction rowBlendFunction() {
    static const RowBlendFunction best = fastestSupported(rowBlendKernels()).blend;
    return best;
}

}  // namespace quorvan::text
