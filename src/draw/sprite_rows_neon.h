// The NEON form of the sprite rows (sprite_rows_neon.cpp), for the table of
// sprite_rows.cpp.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_ARM64
namespace quorvan::draw {

void drawRowNeon(uint8_t* destination, const uint8_t* source, uint32_t count);
void drawRowsNeon(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceStride,
                  uint32_t count, uint32_t rows);

}  // namespace quorvan::draw
#endif
