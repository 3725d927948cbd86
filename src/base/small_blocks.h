// Blocks of 4, 8 or 16 bytes in the low bytes of an SSE2 register: the short
// rows and row ends of the vector forms (sprites, text). Unaligned; only the
// block's own bytes are read or written.
#pragma once

#include "base/cpu_features.h"

#ifdef QUORVAN_SSE
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

namespace quorvan {

template <uint32_t Bytes>
QUORVAN_TARGET_SSE2 inline __m128i loadBlock(const uint8_t* p) {
    static_assert(Bytes == 4 || Bytes == 8 || Bytes == 16);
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

template <uint32_t Bytes>
QUORVAN_TARGET_SSE2 inline void storeBlock(uint8_t* p, __m128i v) {
    static_assert(Bytes == 4 || Bytes == 8 || Bytes == 16);
    if constexpr (Bytes == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else if constexpr (Bytes == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
        const uint32_t low = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        std::memcpy(p, &low, 4);
    }
}

}  // namespace quorvan

#endif
