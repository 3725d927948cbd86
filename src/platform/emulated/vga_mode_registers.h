// The register values a VGA BIOS programs for each standard mode: the
// miscellaneous output register, sequencer, CRT controller, attribute
// controller and graphics controller, as the VGA's own parameter tables give
// them.
#pragma once

#include <array>
#include <cstdint>

namespace quorvan::emulated {

struct VgaModeRegisters {
    uint8_t misc;
    std::array<uint8_t, 5> sequencer;
    std::array<uint8_t, 25> crtc;
    std::array<uint8_t, 21> attribute;
    std::array<uint8_t, 9> graphics;
};

// The registers of BIOS mode `mode` (00h-07h, 0Dh-13h, and 6Ah for VBE's
// 102h), or null.
const VgaModeRegisters* vgaModeRegisters(uint8_t mode);

}  // namespace quorvan::emulated
