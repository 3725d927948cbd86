// A colour as the DAC takes it: red, green and blue, 0 to 63 each, in the
// 3-byte layout of the library's palettes and of palette files.
#pragma once

#include <cstdint>

namespace quorvan {

struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
static_assert(sizeof(PaletteEntry) == 3);

}  // namespace quorvan
