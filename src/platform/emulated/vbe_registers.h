// The registers of a video BIOS call and the VBE status codes, for the files
// of the video BIOS.
#pragma once

#include <cstdint>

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

// The readers cut the 32-bit register down to its low part; whatever the upper half holds is
// ignored.
inline uint16_t ax(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.eax); }
inline uint16_t bx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.ebx); }
inline uint16_t cx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.ecx); }
inline uint16_t dx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.edx); }
inline uint16_t di(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.edi); }
inline uint8_t al(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.eax); }
inline uint8_t bl(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.ebx); }
inline uint8_t bh(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.ebx >> 8); }
inline uint8_t dl(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.edx); }

// The 16-bit setters keep the upper half of the register, as a 16-bit write on the processor does:
// EAX 12345678h with 004Fh becomes 1234004Fh.
inline void setAx(RealModeCallRegs& r, uint16_t v) { r.eax = (r.eax & 0xFFFF0000u) | v; }
inline void setBx(RealModeCallRegs& r, uint16_t v) { r.ebx = (r.ebx & 0xFFFF0000u) | v; }
inline void setCx(RealModeCallRegs& r, uint16_t v) { r.ecx = (r.ecx & 0xFFFF0000u) | v; }
inline void setDx(RealModeCallRegs& r, uint16_t v) { r.edx = (r.edx & 0xFFFF0000u) | v; }
inline void setDi(RealModeCallRegs& r, uint16_t v) { r.edi = (r.edi & 0xFFFF0000u) | v; }
// BL and the upper half survive: EBX 00001201h with 08h becomes 00000801h.
inline void setBh(RealModeCallRegs& r, uint8_t v) { r.ebx = (r.ebx & 0xFFFF00FFu) | (uint32_t{v} << 8); }

// Packs segment and offset without computing a linear address: C000h:0100h gives C0000100h. Stored
// with storeDword, the offset comes first in memory, as real-mode code expects.
inline uint32_t farPointer(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 16) | offset; }

// Going byte by byte keeps these helpers little-endian on any host and lets p have any alignment.
inline void storeWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint16_t loadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void storeDword(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 80h or more
// would be shifted into the sign bit.
inline uint32_t loadDword(const uint8_t* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace quorvan::emulated::vbe
