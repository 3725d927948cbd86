// The NEON form of the recorder's line test under a changed palette
// (frame_change_neon.cpp), for the table of frame_change.cpp.
#pragma once

#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_ARM64
namespace quorvan::present {

bool shownLineChangedNeon(const uint8_t* before, const uint8_t* now, uint32_t width, const uint8_t* recoloured);

}  // namespace quorvan::present
#endif
