// Pixel formats: the plain lookup loops and an AVX2 form. Gathers are slow
// on some processors that have them, so the AVX2 form looks its eight pixels
// up with ordinary loads, joins them in one register and stores them in one
// go; for RGB24 a byte shuffle then drops the fourth byte of every pixel.
// Where the CPU permutes bytes across a 64-byte register (AVX-512 VBMI), the
// XRGB form looks up 64 pixels at once, one colour byte at a time, in the
// table held in registers. On arm64 the NEON form (pixel_formats_neon.cpp)
// looks 16 pixels up at once from byte planes of the table.
#include "platform/emulated/pixel_formats.h"

#include <cstring>

#include "base/cpu_features.h"
#include "platform/emulated/pixel_rows_plain.h"

#ifdef QUORVAN_X86
#include <immintrin.h>
#endif
#include "platform/emulated/pixel_formats_neon.h"
#include "platform/emulated/pixel_formats_wasm.h"

namespace quorvan::emulated {

XrgbTable xrgbTable(const ShownPalette& palette) {
    XrgbTable table;
    for (unsigned i = 0; i < 256; ++i) {
        const Rgb& c = palette[i];
        table[i] = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    }
    return table;
}

Rgb24Table rgb24Table(const ShownPalette& palette) {
    Rgb24Table table;
    for (unsigned i = 0; i < 256; ++i) {
        const Rgb& c = palette[i];
        table.packed[i] = uint32_t{c.red} | (uint32_t{c.green} << 8) | (uint32_t{c.blue} << 16);
    }
    return table;
}

namespace {

#ifdef QUORVAN_X86

// The table entries of four indices, the bytes of `four` from the lowest.
__attribute__((target("avx2"))) inline __m128i lookUpFour(uint32_t four, const uint32_t* table) {
    __m128i v = _mm_cvtsi32_si128(static_cast<int>(table[four & 0xFFu]));
    v = _mm_insert_epi32(v, static_cast<int>(table[(four >> 8) & 0xFFu]), 1);
    v = _mm_insert_epi32(v, static_cast<int>(table[(four >> 16) & 0xFFu]), 2);
    return _mm_insert_epi32(v, static_cast<int>(table[four >> 24]), 3);
}

// The table entries of eight indices in one register. The indices come in
// one load and are taken apart by shifts, which saves seven loads.
__attribute__((target("avx2"))) inline __m256i lookUpEight(const uint8_t* indices, const uint32_t* table) {
    uint64_t eight;
    std::memcpy(&eight, indices, 8);
    const __m128i low = lookUpFour(static_cast<uint32_t>(eight), table);
    const __m128i high = lookUpFour(static_cast<uint32_t>(eight >> 32), table);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

__attribute__((target("avx2"))) void xrgbAvx2(const uint8_t* indices, size_t count, const uint32_t* table,
                                              uint32_t* out) {
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i first = lookUpEight(indices + i, table);
        const __m256i second = lookUpEight(indices + i + 8, table);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), second);
    }
    xrgbPlain(indices + i, count - i, table, out + i);
}

// Eight pixels of three bytes: the first twelve bytes of each lane packed,
// then the two lanes joined into bytes 0..23.
__attribute__((target("avx2"))) inline __m256i packEight(__m256i pixels) {
    const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
    return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(pixels, drop), join);
}

__attribute__((target("avx2"))) void rgb24Avx2(const uint8_t* indices, size_t count, const uint32_t* packed,
                                               uint8_t* out) {
    size_t i = 0;
    // Each store writes 32 bytes of which the first 24 are the eight pixels;
    // the next store, or the plain loop after the last one, overwrites the
    // other 8. They stay inside the row while 11 pixels remain.
    for (; i + 11 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 3 * i), packEight(lookUpEight(indices + i, packed)));
    rgb24Plain(indices + i, count - i, packed, out + 3 * i);
}

// The blue, green or red bytes of the 256 table entries, 64 to a register.
struct BytePlane {
    __m512i part[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline BytePlane bytePlane(const uint32_t* table,
                                                                                 int shift) {
    BytePlane plane;
    alignas(64) uint8_t bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(table[i] >> shift);
    for (int k = 0; k < 4; ++k) plane.part[k] = _mm512_load_si512(bytes + 64 * k);
    return plane;
}

// The plane's bytes of 64 indices: bits 0-6 pick one of 128 in two
// registers, bit 7 which pair.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i lookUp64(const BytePlane& plane,
                                                                               __m512i indices,
                                                                               __mmask64 upper) {
    const __m512i low = _mm512_permutex2var_epi8(plane.part[0], indices, plane.part[1]);
    const __m512i high = _mm512_permutex2var_epi8(plane.part[2], indices, plane.part[3]);
    return _mm512_mask_blend_epi8(upper, low, high);
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void xrgbAvx512Vbmi(const uint8_t* indices, size_t count,
                                                                           const uint32_t* table, uint32_t* out) {
    if (count < 64) {
        xrgbAvx2(indices, count, table, out);
        return;
    }
    const BytePlane blue = bytePlane(table, 0), green = bytePlane(table, 8), red = bytePlane(table, 16);
    // The byte unpacks below work within 16-byte lanes: unpacking bytes
    // 4j..4j+3 of lane k gives pixel 16j + 4k + i of the output, so the
    // indices are put in that order first.
    alignas(64) uint8_t order[64];
    for (int k = 0; k < 4; ++k) {
        for (int j = 0; j < 4; ++j) {
            for (int i = 0; i < 4; ++i) order[16 * k + 4 * j + i] = static_cast<uint8_t>(16 * j + 4 * k + i);
        }
    }
    const __m512i spread = _mm512_load_si512(order);
    const __m512i zero = _mm512_setzero_si512();
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        // (The zero-masking form: the plain one starts from an undefined
        // register, which some compilers warn of.)
        const __m512i in = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, spread, _mm512_loadu_si512(indices + i));
        const __mmask64 upper = _mm512_movepi8_mask(in);
        const __m512i b = lookUp64(blue, in, upper);
        const __m512i g = lookUp64(green, in, upper);
        const __m512i r = lookUp64(red, in, upper);
        const __m512i bgLow = _mm512_unpacklo_epi8(b, g), bgHigh = _mm512_unpackhi_epi8(b, g);
        const __m512i r0Low = _mm512_unpacklo_epi8(r, zero), r0High = _mm512_unpackhi_epi8(r, zero);
        __m512i* to = reinterpret_cast<__m512i*>(out + i);
        _mm512_storeu_si512(to + 0, _mm512_unpacklo_epi16(bgLow, r0Low));
        _mm512_storeu_si512(to + 1, _mm512_unpackhi_epi16(bgLow, r0Low));
        _mm512_storeu_si512(to + 2, _mm512_unpacklo_epi16(bgHigh, r0High));
        _mm512_storeu_si512(to + 3, _mm512_unpackhi_epi16(bgHigh, r0High));
    }
    xrgbAvx2(indices + i, count - i, table, out + i);
}

#endif

std::span<const PixelFormatKernel> kernelTable() {
    static const PixelFormatKernel kernels[] = {
        {"portable", xrgbPlain, rgb24Plain, true},
#ifdef QUORVAN_X86
        {"avx2", xrgbAvx2, rgb24Avx2, cpuHas(CpuFeature::Avx2)},
        {"avx512vbmi", xrgbAvx512Vbmi, rgb24Avx2, cpuHas(CpuFeature::Avx2) && cpuHas(CpuFeature::Avx512Vbmi)},
#endif
#ifdef QUORVAN_ARM64
        {"neon", xrgbNeon, rgb24Neon, cpuHas(CpuFeature::Neon)},
#endif
#ifdef QUORVAN_WASM_SIMD
        {"simd128", xrgbSimd128, rgb24Simd128, cpuHas(CpuFeature::Simd128)},
#endif
    };
    return kernels;
}

}  // namespace

std::span<const PixelFormatKernel> pixelFormatKernels() { return kernelTable(); }

const PixelFormatKernel& pixelFormatKernel() {
    static const PixelFormatKernel& best = fastestSupported(pixelFormatKernels());
    return best;
}

void indicesToXrgb8888(const uint8_t* indices, size_t count, const XrgbTable& table, uint32_t* out) {
    pixelFormatKernel().xrgb(indices, count, table.data(), out);
}

void indicesToRgb24(const uint8_t* indices, size_t count, const Rgb24Table& table, uint8_t* out) {
    pixelFormatKernel().rgb24(indices, count, table.packed.data(), out);
}

void indicesToRgb24(const uint8_t* indices, size_t count, const ShownPalette& palette, uint8_t* out) {
    indicesToRgb24(indices, count, rgb24Table(palette), out);
}

void snapshotToXrgb8888(const Snapshot& snapshot, uint32_t* out, size_t pitch) {
    const XrgbTable table = xrgbTable(snapshot.palette);
    const XrgbRowFunction row = pixelFormatKernel().xrgb;
    for (uint32_t y = 0; y < snapshot.height; ++y)
        row(snapshot.indices.data() + size_t{y} * snapshot.width, snapshot.width, table.data(), out + y * pitch);
}

}  // namespace quorvan::emulated
