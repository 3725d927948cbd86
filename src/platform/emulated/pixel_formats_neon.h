// The NEON forms of the row conversions (pixel_formats_neon.cpp), for the
// table of pixel_formats.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_ARM64
namespace quorvan::emulated {

void xrgbNeon(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out);
void rgb24Neon(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out);

}  // namespace quorvan::emulated
#endif
