// Set-up shared by the palette tests: a machine with a 640 x 480 screen, and
// the DAC as the emulated adapter holds it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "frame/library_state.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {

// 640 x 480 x 256 with the frame buffer mapped; returns the video memory.
inline std::span<uint8_t> startScreenMachine() { return startScreen(); }

inline PaletteEntry dacEntry(uint8_t index) {
    uint8_t rgb[3] = {};
    qv_machine_dac_entry(index, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

inline bool operator==(PaletteEntry a, PaletteEntry b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace quorvan::testing
