// The NEON form of the packing of text rows (packed_rows_neon.cpp), for the
// table of packed_rows.cpp; built for both text colour modes.
#pragma once

#include <cstdint>

#include "base/cpu_features.h"
#include "text/glyph_rows.h"
#include "text/packed_rows.h"

#ifdef QUORVAN_ARM64
namespace quorvan::text {

template <TextColors Colors>
PackedString packStringNeon(uint8_t* tile, const uint8_t* chars, uint32_t count, uint32_t gap,
                            const StringFont& font, const StringPlace& place, uint32_t firstRow);

}  // namespace quorvan::text
#endif
