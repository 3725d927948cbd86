// SSE2 and AVX2 forms of the nearest-colour scan. Each lane keeps the least
// product it has seen below the bound and the first index that gave it;
// the lanes are then merged, least product first, lowest index on a tie. A
// lane that never beat the bound holds (10000, 0), so a scan in which no
// candidate beats it yields 0, as the portable loop does.
#include <cstdint>

#include "palette/nearest_scan.h"

#include "base/cpu_features.h"

#ifdef QUORVAN_SSE
#include <immintrin.h>
#endif

namespace quorvan::palette::kernels {

namespace {

// Starting value of every lane. The test against it is strict, so a product of exactly 10000 is
// not taken and 9999 is.
constexpr uint16_t kBound = 10000;

// Merges per-lane (least product, first index) pairs.
template <int Lanes>
uint8_t mergeLanes(const uint16_t (&best)[Lanes], const uint16_t (&index)[Lanes]) {
    uint16_t bestProduct = best[0];
    uint16_t choice = index[0];
    for (int lane = 1; lane < Lanes; ++lane) {
        // Lanes hold interleaved candidates, so a lower lane can carry a higher index. With lane 0
        // at (500, 16) and lane 1 at (500, 9), the tie goes to 9, the candidate a one-by-one scan
        // meets first.
        if (best[lane] < bestProduct || (best[lane] == bestProduct && index[lane] < choice)) {
            bestProduct = best[lane];
            choice = index[lane];
        }
    }
    // Indexes run from 0 to 255, so the cast loses nothing.
    return static_cast<uint8_t>(choice);
}

}  // namespace

#ifdef QUORVAN_SSE

namespace {

// Eight candidates' components as 16-bit lanes.
QUORVAN_TARGET_SSE2 inline __m128i widen8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
}

QUORVAN_TARGET_SSE2 inline __m128i absDiff8(__m128i a, __m128i b) {
    return _mm_max_epi16(_mm_sub_epi16(a, b), _mm_sub_epi16(b, a));
}

}  // namespace

QUORVAN_TARGET_SSE2 uint8_t scanSse2(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    const __m128i bias = _mm_set1_epi16(static_cast<int16_t>(0x8000));
    const __m128i tr = _mm_set1_epi16(target.red);
    const __m128i tg = _mm_set1_epi16(target.green);
    const __m128i tb = _mm_set1_epi16(target.blue);
    const __m128i w = _mm_set1_epi16(weight);
    const __m128i step = _mm_set1_epi16(8);
    // Unsigned order through the sign flip: a < b unsigned iff a^8000h < b^8000h signed.
    __m128i best = _mm_xor_si128(_mm_set1_epi16(kBound), bias);
    __m128i index = _mm_setzero_si128();
    __m128i current = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    for (int i = 0; i < 256; i += 8) {
        const __m128i dr = absDiff8(widen8(planes.red + i), tr);
        const __m128i dg = absDiff8(widen8(planes.green + i), tg);
        const __m128i db = absDiff8(widen8(planes.blue + i), tb);
        // 3 dR + 5 dG + 2 dB
        const __m128i d = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(dr, 1), dr),
                                                      _mm_add_epi16(_mm_slli_epi16(dg, 2), dg)),
                                        _mm_slli_epi16(db, 1));
        const __m128i product = _mm_xor_si128(_mm_mullo_epi16(d, w), bias);
        const __m128i less = _mm_cmplt_epi16(product, best);
        best = _mm_min_epi16(best, product);
        index = _mm_or_si128(_mm_andnot_si128(less, index), _mm_and_si128(less, current));
        current = _mm_add_epi16(current, step);
    }
    alignas(16) uint16_t bestLanes[8];
    alignas(16) uint16_t indexLanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(bestLanes), _mm_xor_si128(best, bias));
    _mm_store_si128(reinterpret_cast<__m128i*>(indexLanes), index);
    return mergeLanes(bestLanes, indexLanes);
}

#else

uint8_t scanSse2(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    return scanPortable(planes, target, weight);
}

#endif

#ifdef QUORVAN_X86

namespace {

// Sixteen candidates' components as 16-bit lanes.
__attribute__((target("avx2"))) inline __m256i widen16(const uint8_t* p) {
    // The aligned load requires p to lie on a 16-byte boundary. A plane that starts on one stays
    // on it as the scan advances by 16.
    return _mm256_cvtepu8_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(p)));
}

}  // namespace

// The same scan with sixteen lanes and sixteen steps. Candidates fall into different lanes than in
// scanSse2, but the merge rule makes the result independent of the lane count.
__attribute__((target("avx2"))) uint8_t scanAvx2(const CandidatePlanes& planes, PaletteEntry target,
                                                  uint8_t weight) {
    const __m256i bias = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
    const __m256i tr = _mm256_set1_epi16(target.red);
    const __m256i tg = _mm256_set1_epi16(target.green);
    const __m256i tb = _mm256_set1_epi16(target.blue);
    const __m256i w = _mm256_set1_epi16(weight);
    const __m256i step = _mm256_set1_epi16(16);
    __m256i best = _mm256_xor_si256(_mm256_set1_epi16(kBound), bias);
    __m256i index = _mm256_setzero_si256();
    __m256i current = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int i = 0; i < 256; i += 16) {
        const __m256i dr = _mm256_abs_epi16(_mm256_sub_epi16(widen16(planes.red + i), tr));
        const __m256i dg = _mm256_abs_epi16(_mm256_sub_epi16(widen16(planes.green + i), tg));
        const __m256i db = _mm256_abs_epi16(_mm256_sub_epi16(widen16(planes.blue + i), tb));
        // The largest sum is 10 * 255 = 2550, so d fits its 16-bit lane before the weight is
        // applied.
        const __m256i d =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(dr, 1), dr),
                                              _mm256_add_epi16(_mm256_slli_epi16(dg, 2), dg)),
                             _mm256_slli_epi16(db, 1));
        const __m256i product = _mm256_xor_si256(_mm256_mullo_epi16(d, w), bias);
        // AVX2 offers only greater-than for integers, so the operands are swapped to ask whether
        // product is below best.
        const __m256i less = _mm256_cmpgt_epi16(best, product);
        best = _mm256_min_epi16(best, product);
        // The blend works on bytes, but each mask lane is all ones or all zeros, so 16-bit indexes
        // are never split.
        index = _mm256_blendv_epi8(index, current, less);
        current = _mm256_add_epi16(current, step);
    }
    alignas(32) uint16_t bestLanes[16];
    alignas(32) uint16_t indexLanes[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bestLanes), _mm256_xor_si256(best, bias));
    _mm256_store_si256(reinterpret_cast<__m256i*>(indexLanes), index);
    return mergeLanes(bestLanes, indexLanes);
}

#else

uint8_t scanAvx2(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    return scanPortable(planes, target, weight);
}

#endif

}  // namespace quorvan::palette::kernels
