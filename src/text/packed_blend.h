// Blending packed text rows into video memory: the forms of the blend of
// the packed-row kernels (PackedBlendFunction in packed_rows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"
#include "text/packed_rows.h"

namespace quorvan::text {

// The 64 bits of 32 pixels from pixel `first` of a packed row.
inline uint64_t packedBits(const uint8_t* row, uint32_t first) {
    auto block = [row](uint32_t b) {
        uint64_t bits;
        std::memcpy(&bits, row + (b / 2) * kPackedGroupBytes + (b % 2) * 8, 8);
        return bits;
    };
    const uint32_t b = first / 32, shift = 2 * (first % 32);
    const uint64_t low = block(b);
    return shift == 0 ? low : (low >> shift) | (block(b + 1) << (64 - shift));
}

// Rows below 4 pixels, pixel by pixel: the narrow rows of every form.
inline void blendFewPixels(uint8_t* destination, const uint8_t* row, uint32_t count, const uint8_t* palette) {
    const uint64_t bits = packedBits(row, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(bits >> (2 * i)) & 3u;
        if (value != 0) destination[i] = palette[value];
    }
}

// Pixel by pixel.
void blendPackedPortable(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                         uint32_t count, const uint8_t* palette);

#ifdef QUORVAN_X86
// 32 pixels at a time, rows below 32 pixels in two overlapping blocks.
void blendPackedAvx2(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                     uint32_t count, const uint8_t* palette);
#endif

#ifdef QUORVAN_ARM64
// 64 pixels at a time, rows below 16 pixels in two overlapping blocks of 8.
void blendPackedNeon(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                     uint32_t count, const uint8_t* palette);
#endif

}  // namespace quorvan::text
