// Palette files: 256 entries of red, green and blue, one byte each, DAC
// intensities 0 to 63 (the format SETPALETTE takes), 768 bytes in all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/palette_entry.h"
#include "platform/emulated/rgb.h"

namespace qvimage {

using Palette = std::array<quorvan::PaletteEntry, 256>;

// Throws ImageError naming `name` for a file of another length or with an
// entry above 63.
Palette decodePalette(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> encodePalette(const Palette& palette);

// An 8-bit colour component as the nearest DAC intensity: the one the
// monitor shows closest to it (as 6-bit values are widened, (v << 2) |
// (v >> 4)), the lower on a tie. Widened values come back exactly.
uint8_t toDac(uint8_t component);
uint8_t fromDac(uint8_t intensity);

quorvan::PaletteEntry toDac(quorvan::emulated::Rgb colour);
quorvan::emulated::Rgb fromDac(quorvan::PaletteEntry entry);

}  // namespace qvimage
