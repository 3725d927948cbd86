// The NEON form of the glyph spread (glyph_spread_neon.cpp), for the table
// of glyph_spread.cpp; built for both text colour modes.
#pragma once

#include <cstdint>

#include "base/cpu_features.h"
#include "text/glyph_spread.h"

#ifdef QUORVAN_ARM64
namespace quorvan::text {

template <TextColors Colors>
void spreadNeon(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed, uint32_t count, uint32_t firstRow,
                uint32_t rowCount, const SpreadFont& font);

}  // namespace quorvan::text
#endif
