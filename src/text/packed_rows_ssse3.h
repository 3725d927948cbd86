// The 128-bit form of the packed text rows (packed_rows_ssse3.cpp) and of
// their blend (packed_blend_ssse3.cpp), for the table of packed_rows.cpp:
// SSSE3 natively, WebAssembly SIMD in the browser build, where the AVX2
// form does not exist.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"
#include "text/glyph_rows.h"
#include "text/packed_rows.h"

#ifdef QUORVAN_SSE
namespace quorvan::text {

template <TextColors Colors>
PackedString packStringSsse3(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                             const StringFont& font, const StringPlace& place, uint32_t firstRow);

// 16 pixels at a time, rows below 16 pixels in two overlapping blocks.
void blendPackedSsse3(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                      uint32_t count, const uint8_t* palette);

}  // namespace quorvan::text
#endif
