// The two matchings: user colours to palette indices (userMap) and old
// palette indices to new ones (remapTable), both by the nearest-colour scan.
#pragma once

#include <cstdint>

namespace quorvan::palette {

// userMap[k] := the scan's choice for userPalette[k], if k <= lastUserColor.
void MATCHUSER(uint8_t k);
// remapTable[k] := the scan's choice for previousPalette[k]; then MATCHUSER(k).
void MATCHREMAP(uint8_t k);

// MATCHREMAP(k) for k = 0 to 255, in this order.
void matchAll();
// MATCHUSER(k) for k = 0 to count - 1, in this order.
void matchUserColors(int count);

}  // namespace quorvan::palette
