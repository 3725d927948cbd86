// The NEON form of the text row blend (row_blend_neon.cpp), for the table of
// row_blend.cpp.
#pragma once

#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_ARM64
namespace quorvan::text {

void blendRowNeon(uint8_t* destination, const uint8_t* values, uint32_t count, const uint8_t* palette);

}  // namespace quorvan::text
#endif
