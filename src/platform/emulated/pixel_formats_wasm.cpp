// The row conversions in WebAssembly SIMD. There is no gather, so a pixel
// costs a table load; the XRGB form spends it where it must and no more:
//
// - A block of 16 equal indices (the flat areas most of a DOS frame is made
//   of) is one looked-up colour stored four times, and a run continues 64
//   pixels a check.
// - Other blocks look up four pixels and store them at once. In calls of
//   whole frames they take their indices two at a time through the pair
//   table (pixel_pairs_wasm.h) once it is built: one load and one 64-bit
//   lane for two pixels.
//
// The RGB24 form looks up four pixels at a time and drops their fourth bytes
// with a byte shuffle.
#include "platform/emulated/pixel_formats_wasm.h"

#ifdef QUORVAN_WASM_SIMD

#include <wasm_simd128.h>

#include <cstring>

#include "platform/emulated/pixel_pairs_wasm.h"
#include "platform/emulated/pixel_rows_plain.h"

namespace quorvan::emulated {
namespace {

// The table entries of four indices, the bytes of `four` from the lowest.
inline v128_t lookUpFour(uint32_t four, const uint32_t* table) {
    return wasm_u32x4_make(table[four & 0xFFu], table[(four >> 8) & 0xFFu], table[(four >> 16) & 0xFFu],
                           table[four >> 24]);
}

// The pair words of four indices.
inline v128_t lookUpPairs(uint32_t four, const uint64_t* pairs) {
    return wasm_u64x2_make(pairs[four & 0xFFFFu], pairs[four >> 16]);
}

inline uint64_t eightIndices(const uint8_t* indices) {
    uint64_t eight;
    std::memcpy(&eight, indices, 8);
    return eight;
}

inline void storeSixteen(uint32_t* out, v128_t colour) {
    wasm_v128_store(out, colour);
    wasm_v128_store(out + 4, colour);
    wasm_v128_store(out + 8, colour);
    wasm_v128_store(out + 12, colour);
}

// Whether the 64 indices at `indices` are all the byte of `same`.
inline bool sixtyFourAre(const uint8_t* indices, v128_t same) {
    const v128_t a = wasm_i8x16_eq(wasm_v128_load(indices), same);
    const v128_t b = wasm_i8x16_eq(wasm_v128_load(indices + 16), same);
    const v128_t c = wasm_i8x16_eq(wasm_v128_load(indices + 32), same);
    const v128_t d = wasm_i8x16_eq(wasm_v128_load(indices + 48), same);
    return wasm_i8x16_all_true(wasm_v128_and(wasm_v128_and(a, b), wasm_v128_and(c, d)));
}

// Whether the 16 indices in `low` and `high` are all one index.
inline bool oneIndex(uint64_t low, uint64_t high) {
    return low == high && low == (low & 0xFFu) * 0x0101010101010101u;
}

// The XRGB form; `WithPairs` for calls long enough to ask the pair cache.
template <bool WithPairs>
void xrgbRuns(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out) {
    const uint64_t* pairs = nullptr;
    PixelPairs::Looking looking;
    uint32_t single = 0;  // pixels looked up singly since the pair cache was last asked
    size_t i = 0;
    while (i + 16 <= count) {
        uint64_t low = eightIndices(indices + i), high = eightIndices(indices + i + 8);
        if (oneIndex(low, high)) {
            const v128_t colour = wasm_i32x4_splat(table[low & 0xFFu]);
            storeSixteen(out + i, colour);
            i += 16;
            const v128_t same = wasm_u64x2_splat(low);
            for (; i + 64 <= count && sixtyFourAre(indices + i, same); i += 64) {
                storeSixteen(out + i, colour);
                storeSixteen(out + i + 16, colour);
                storeSixteen(out + i + 32, colour);
                storeSixteen(out + i + 48, colour);
            }
            continue;
        }
        // Blocks of mixed indices up to the next uniform one.
        for (;;) {
            const uint32_t a = static_cast<uint32_t>(low), b = static_cast<uint32_t>(low >> 32);
            const uint32_t c = static_cast<uint32_t>(high), d = static_cast<uint32_t>(high >> 32);
            if (WithPairs && pairs) {
                wasm_v128_store(out + i, lookUpPairs(a, pairs));
                wasm_v128_store(out + i + 4, lookUpPairs(b, pairs));
                wasm_v128_store(out + i + 8, lookUpPairs(c, pairs));
                wasm_v128_store(out + i + 12, lookUpPairs(d, pairs));
            } else {
                wasm_v128_store(out + i, lookUpFour(a, table));
                wasm_v128_store(out + i + 4, lookUpFour(b, table));
                wasm_v128_store(out + i + 8, lookUpFour(c, table));
                wasm_v128_store(out + i + 12, lookUpFour(d, table));
                if (WithPairs) {
                    single += 16;
                    if (single == PixelPairs::kAskEvery) {
                        pairs = pixelPairs().afterSingleLookups(table, looking, single);
                        single = 0;
                    }
                }
            }
            i += 16;
            if (i + 16 > count) break;
            low = eightIndices(indices + i);
            high = eightIndices(indices + i + 8);
            if (oneIndex(low, high)) break;
        }
    }
    xrgbPlain(indices + i, count - i, table, out + i);
}

}  // namespace

void xrgbSimd128(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out) {
    if (count >= PixelPairs::kWorthAskingFrom) {
        xrgbRuns<true>(indices, count, table, out);
    } else {
        xrgbRuns<false>(indices, count, table, out);
    }
}

void rgb24Simd128(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out) {
    size_t i = 0;
    // Each store writes 16 bytes of which the first 12 are the four pixels;
    // the next store, or the plain loop after the last one, overwrites the
    // other 4. They stay inside the row while 6 pixels remain.
    for (; i + 6 <= count; i += 4) {
        uint32_t four;
        std::memcpy(&four, indices + i, 4);
        const v128_t pixels = lookUpFour(four, packed);
        wasm_v128_store(out + 3 * i,
                        wasm_i8x16_shuffle(pixels, pixels, 0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0));
    }
    rgb24Plain(indices + i, count - i, packed, out + 3 * i);
}

}  // namespace quorvan::emulated

#endif
