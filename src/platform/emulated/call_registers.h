// The registers of a real-mode call by the names the BIOS services document
// them with ("AX = 004Fh", "BH = page"), for the files of the video BIOS, the
// keyboard and the mouse driver.
#pragma once

#include <cstdint>

#include "base/register_parts.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

inline uint16_t ax(const RealModeCallRegs& r) { return low16(r.eax); }
inline uint16_t bx(const RealModeCallRegs& r) { return low16(r.ebx); }
inline uint16_t cx(const RealModeCallRegs& r) { return low16(r.ecx); }
inline uint16_t dx(const RealModeCallRegs& r) { return low16(r.edx); }
inline uint16_t di(const RealModeCallRegs& r) { return low16(r.edi); }
inline uint8_t al(const RealModeCallRegs& r) { return low8(r.eax); }
inline uint8_t ah(const RealModeCallRegs& r) { return high8(r.eax); }
inline uint8_t bl(const RealModeCallRegs& r) { return low8(r.ebx); }
inline uint8_t bh(const RealModeCallRegs& r) { return high8(r.ebx); }
inline uint8_t dl(const RealModeCallRegs& r) { return low8(r.edx); }

// The call structure may lie packed inside a larger block (the library
// keeps one in its state), so its fields are changed by value, never bound
// to a reference.
inline void setAx(RealModeCallRegs& r, uint16_t v) { r.eax = withLow16(r.eax, v); }
inline void setBx(RealModeCallRegs& r, uint16_t v) { r.ebx = withLow16(r.ebx, v); }
inline void setCx(RealModeCallRegs& r, uint16_t v) { r.ecx = withLow16(r.ecx, v); }
inline void setDx(RealModeCallRegs& r, uint16_t v) { r.edx = withLow16(r.edx, v); }
inline void setDi(RealModeCallRegs& r, uint16_t v) { r.edi = withLow16(r.edi, v); }
inline void setAl(RealModeCallRegs& r, uint8_t v) { r.eax = withLow8(r.eax, v); }
inline void setBh(RealModeCallRegs& r, uint8_t v) { r.ebx = withHigh8(r.ebx, v); }

}  // namespace quorvan::emulated
