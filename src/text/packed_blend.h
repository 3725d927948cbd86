// Blending packed text rows into video memory: the forms of the blend of
// the packed-row kernels (PackedBlendFunction in packed_rows.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"
#include "text/packed_rows.h"

namespace quorvan::text {

// Pixel by pixel.
void blendPackedPortable(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                         uint32_t count, const uint8_t* palette);

#ifdef QUORVAN_X86
// 32 pixels at a time, rows below 32 pixels in two overlapping blocks.
void blendPackedAvx2(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                     uint32_t count, const uint8_t* palette);
#endif

}  // namespace quorvan::text
