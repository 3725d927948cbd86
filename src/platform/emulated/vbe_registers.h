// The VBE status codes, and the register names and little-endian helpers
// that the files of the video BIOS use.
#pragma once

#include <cstdint>

#include "base/little_endian.h"
#include "platform/emulated/call_registers.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated::vbe {

// VBE status in AX: AL 4Fh (supported), AH 00h success, 01h failed, 02h not
// supported by the hardware configuration, 03h invalid in the current mode.
inline constexpr uint16_t kOk = 0x004F;
inline constexpr uint16_t kFailed = 0x014F;
inline constexpr uint16_t kNotInHardware = 0x024F;
inline constexpr uint16_t kInvalidInMode = 0x034F;

// The major version is in the high byte and the minor in the low one, so plain comparisons such as
// version >= kVersion20 order them correctly.
inline constexpr uint16_t kVersion12 = 0x0102;
inline constexpr uint16_t kVersion20 = 0x0200;
inline constexpr uint16_t kVersion30 = 0x0300;

// Packs segment and offset without computing a linear address: C000h:0100h gives C0000100h. Stored
// with storeDword, the offset comes first in memory, as real-mode code expects.
inline uint32_t farPointer(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 16) | offset; }

}  // namespace quorvan::emulated::vbe
