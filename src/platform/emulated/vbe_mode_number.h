// How 4F01h (CX) and 4F02h (BX) read a mode number, one rule for both so
// that a mode 4F01h describes is a mode 4F02h sets.
//
// VBE 1.2 defines BX as D0-D14 the mode and D15 the keep-memory flag: bit 14
// is part of the number, so 4101h names no mode there and both functions
// refuse it. VBE 2.0 makes D0-D8 the mode, D14 the linear frame buffer
// request and D9-D13 reserved (ignored here, as common firmware does); VBE
// 3.0 gives D11 to user CRTC timings, which this adapter does not offer, so
// both refuse a number with it.
#pragma once

#include <cstdint>

#include "platform/emulated/vbe_registers.h"

namespace quorvan::emulated::vbe {

struct ModeNumber {
    bool valid = false;  // false: no mode has this number at this version
    uint16_t number = 0; // BIOS mode below 100h, VBE mode from 100h
    bool linear = false;
    bool keepMemory = false;
};

inline constexpr uint16_t kModeUserTimings = 0x0800;

inline ModeNumber decodeModeNumber(uint16_t value, uint16_t version) {
    ModeNumber mode;
    mode.keepMemory = (value & 0x8000) != 0;
    if (version < kVersion20) {
        mode.number = value & 0x7FFF;
        mode.valid = true;
        return mode;
    }
    mode.number = value & 0x01FF;
    mode.linear = (value & 0x4000) != 0;
    mode.valid = !(version >= kVersion30 && (value & kModeUserTimings));
    return mode;
}

}  // namespace quorvan::emulated::vbe
