// One consistent picture of what the monitor shows at one moment: the
// displayed indices (panning and the split applied, text drawn with the
// character generator) and the colour each index shows.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/rgb.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

using ShownPalette = std::array<Rgb, 256>;

struct Snapshot {
    DisplayKind kind = DisplayKind::Text;
    uint16_t mode = 3;            // VBE mode number (without bits 14, 15) or BIOS mode
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> indices; // width * height, line by line
    ShownPalette palette{};       // what index i shows: pixel mask and DAC applied
    uint64_t retrace = 0;         // retraces since power-on when it was taken
    uint64_t timeNs = 0;          // emulated time when it was taken
    uint32_t modeSerial = 0;      // changes with every mode set
};

}  // namespace quorvan::emulated
