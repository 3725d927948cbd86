// Scan-out: the picture that the monitor shows for the adapter's state.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvan::emulated {

class EmulatedPc;

struct Picture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// 8-bpp modes: lines 0 to L (the line compare) from the display start with the
// logical scan-line length, lines L + 1 onward from offset 0, never panned;
// each byte through the pixel mask and the DAC. Text modes: every cell of the
// text screen drawn with the adapter's 8 x 16 character generator (printable
// ASCII), foreground and background from its attribute.
Picture scanout(EmulatedPc& pc);

}  // namespace quorvan::emulated
