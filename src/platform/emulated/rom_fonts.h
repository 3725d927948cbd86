// The VGA's ROM fonts: the 256 characters of code page 437 in 8 x 16, 8 x 14
// and 8 x 8 cells, one byte per glyph row with the leftmost pixel in bit 7,
// made at build time from Debian's console fonts (cmake/rom_fonts.cmake).
#pragma once

#include <cstdint>

namespace quorvan::emulated {

extern const uint8_t kRomFont8x16[256 * 16];
extern const uint8_t kRomFont8x14[256 * 14];
extern const uint8_t kRomFont8x8[256 * 8];

}  // namespace quorvan::emulated
