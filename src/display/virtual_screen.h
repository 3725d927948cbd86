#pragma once

#include <cstdint>

namespace quorvan {

// Writes line compare value `line` (10 bits) to CRTC registers 18h, 07h bit 4
// and 09h bit 6, keeping the other bits of 07h and 09h.
void programLineCompare(int16_t line);

}  // namespace quorvan
