// How the CRT controller turns its character counter into a display memory
// address: doubleword (underline location bit 6), word (mode control bit 6
// clear, with bit 5 choosing counter bit 13 or 15 for address bit 0) or
// byte addressing; and where the line compare splits the picture. The
// graphics and the text raster both read memory so.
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

// Where the picture's scan line `scan` is read from: below the line compare
// the picture starts again from address 0 (and the rasters drop the row
// scan preset and, where mode control bit 5 says so, the panning there).
struct SplitScan {
    uint32_t scan;  // below the split, counted from the line after it
    uint32_t base;  // the start address
    bool below;

    static SplitScan of(uint32_t scan, uint32_t start, uint32_t lineCompare) {
        if (scan <= lineCompare) return {scan, start, false};
        return {scan - lineCompare - 1, 0, true};
    }
};

}  // namespace quorvan::emulated
