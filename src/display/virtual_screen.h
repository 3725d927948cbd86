#pragma once

#include <cstdint>

namespace quorvan {

// Writes line compare value `line` (10 bits) to CRTC registers 18h, 07h bit 4
// and 09h bit 6, keeping the other bits of 07h and 09h.
void programLineCompare(int16_t line);

// The line compare value that shows exactly `status` status lines at the
// bottom of a screen of `screenHeight` lines: screenHeight - status - 1 for
// 0 < status < screenHeight, else screenHeight - status (with no status
// height, a split below the last line).
int16_t statusLineCompare(int16_t screenHeight, int16_t status);

}  // namespace quorvan
