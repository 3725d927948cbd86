// The WebAssembly SIMD form of the sprite rows (sprite_rows_wasm.cpp), for
// the table of sprite_rows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_WASM_SIMD
namespace quorvan::draw {

void drawRowSimd128(uint8_t* destination, const uint8_t* source, uint32_t count);
void drawRowsSimd128(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceStride,
                     uint32_t count, uint32_t rows);

}  // namespace quorvan::draw
#endif
