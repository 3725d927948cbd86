// How the CRT controller turns its character counter into a display memory
// address: doubleword (underline location bit 6), word (mode control bit 6
// clear, with bit 5 choosing counter bit 13 or 15 for address bit 0) or
// byte addressing. The graphics and the text raster both read memory so.
#pragma once

#include <cstdint>

#include "platform/emulated/vga_crtc.h"

namespace quorvan::emulated {

struct CrtcAddressing {
    bool doubleword = false, word = false;
    unsigned wrapBit = 13;

    static CrtcAddressing of(const VgaCrtc& crtc) {
        const uint8_t modeControl = crtc.reg(0x17);
        CrtcAddressing a;
        a.doubleword = (crtc.reg(0x14) & 0x40) != 0;
        a.word = !a.doubleword && (modeControl & 0x40) == 0;
        a.wrapBit = (modeControl & 0x20) ? 15 : 13;
        return a;
    }

    // The address of counter value `counter`, before the 64 KB wrap.
    uint32_t at(uint32_t counter) const {
        if (doubleword) return counter << 2;
        if (word) return (counter << 1) | ((counter >> wrapBit) & 1);
        return counter;
    }
};

}  // namespace quorvan::emulated
