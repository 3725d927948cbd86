#include "palette/recolor.h"

#include <cstring>

#include "base/cpu_features.h"

#ifdef QUORVAN_X86
#include <immintrin.h>
#endif

namespace quorvan::palette {

namespace {

void recolorPortable(uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
    size_t i = 0;
    // Eight bytes per load and store; the lookups are independent, so they
    // overlap in the pipeline.
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k) out |= uint64_t{table[(word >> (8 * k)) & 0xFF]} << (8 * k);
        std::memcpy(bytes + i, &out, 8);
    }
    for (; i < count; ++i) bytes[i] = table[bytes[i]];
}

#ifdef QUORVAN_X86
// The table as sixteen rows of sixteen: a byte's high nibble picks the row,
// its low nibble the entry, looked up for 32 bytes at once by a byte shuffle.
__attribute__((target("avx2"))) void recolorAvx2(uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
    __m256i rows[16];
    for (int h = 0; h < 16; ++h)
        rows[h] = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16 * h)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        __m256i* at = reinterpret_cast<__m256i*>(bytes + i);
        const __m256i v = _mm256_loadu_si256(at);
        const __m256i low = _mm256_and_si256(v, nibble);
        const __m256i high = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
        __m256i out = _mm256_setzero_si256();
        for (int h = 0; h < 16; ++h) {
            const __m256i inRow = _mm256_cmpeq_epi8(high, _mm256_set1_epi8(static_cast<char>(h)));
            out = _mm256_or_si256(out, _mm256_and_si256(inRow, _mm256_shuffle_epi8(rows[h], low)));
        }
        _mm256_storeu_si256(at, out);
    }
    for (; i < count; ++i) bytes[i] = table[bytes[i]];
}
#endif

}  // namespace

bool recolorKernelAvailable(RecolorKernel kernel) {
    switch (kernel) {
        case RecolorKernel::Portable: return true;
        case RecolorKernel::Avx2: return cpuHas(CpuFeature::Avx2);
    }
    return false;
}

void recolorWith(RecolorKernel kernel, uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
#ifdef QUORVAN_X86
    // Runs shorter than one vector are not worth loading the table rows for.
    if (kernel == RecolorKernel::Avx2 && count >= 32 && recolorKernelAvailable(kernel)) {
        recolorAvx2(bytes, count, table);
        return;
    }
#endif
    (void)kernel;
    recolorPortable(bytes, count, table);
}

void recolorInOrder(uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
    for (size_t i = 0; i < count; ++i) bytes[i] = table[bytes[i]];
}

void recolor(uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
    static const RecolorKernel best =
        recolorKernelAvailable(RecolorKernel::Avx2) ? RecolorKernel::Avx2 : RecolorKernel::Portable;
    recolorWith(best, bytes, count, table);
}

}  // namespace quorvan::palette
