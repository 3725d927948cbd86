// The row conversions in WebAssembly SIMD. There is no gather, so every
// pixel is still one table load; what the vector saves is the rest: eight
// indices come in one load and are taken apart by shifts, and four looked-up
// pixels go out in one store (for RGB24, after a byte shuffle that drops
// their fourth bytes).
#include "platform/emulated/pixel_formats_wasm.h"

#ifdef QUORVAN_WASM_SIMD

#include <wasm_simd128.h>

#include <cstring>

namespace quorvan::emulated {
namespace {

// The table entries of four indices, the bytes of `four` from the lowest.
inline v128_t lookUpFour(uint32_t four, const uint32_t* table) {
    return wasm_u32x4_make(table[four & 0xFFu], table[(four >> 8) & 0xFFu], table[(four >> 16) & 0xFFu],
                           table[four >> 24]);
}

inline uint64_t eightIndices(const uint8_t* indices) {
    uint64_t eight;
    std::memcpy(&eight, indices, 8);
    return eight;
}

}  // namespace

void xrgbSimd128(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out) {
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint64_t eight = eightIndices(indices + i);
        wasm_v128_store(out + i, lookUpFour(static_cast<uint32_t>(eight), table));
        wasm_v128_store(out + i + 4, lookUpFour(static_cast<uint32_t>(eight >> 32), table));
    }
    for (; i < count; ++i) out[i] = table[indices[i]];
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
    for (; i < count; ++i) {
        const uint32_t c = packed[indices[i]];
        out[i * 3 + 0] = static_cast<uint8_t>(c);
        out[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
        out[i * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
}

}  // namespace quorvan::emulated

#endif
