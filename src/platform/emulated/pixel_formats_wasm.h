// The WebAssembly SIMD forms of the row conversions (pixel_formats_wasm.cpp),
// for the table of pixel_formats.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_WASM_SIMD
namespace quorvan::emulated {

// Copies the whole 32-bit word of each index (the canvas's RGBA words too).
void xrgbSimd128(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out);
void rgb24Simd128(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out);

}  // namespace quorvan::emulated
#endif
