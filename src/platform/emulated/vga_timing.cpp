#include "platform/emulated/vga_timing.h"

#include <algorithm>

namespace quorvan::emulated {

CrtTiming crtTimingFromRegisters(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaMiscOutput& misc) {
    const uint32_t overflow = crtc.reg(0x07);
    // Horizontal Total (00h) counts character clocks less 5; Vertical Total
    // (06h) counts lines less 2, bits 8 and 9 in the overflow register.
    const uint64_t dots = (crtc.reg(0x00) + 5ull) * (sequencer.eightDotCharacters() ? 8 : 9) *
                          (sequencer.halfDotClock() ? 2 : 1);
    const uint32_t total = (crtc.reg(0x06) | (overflow & 0x01) << 8 | (overflow & 0x20) << 4) + 2u;
    const uint32_t active = (crtc.reg(0x12) | (overflow & 0x02) << 7 | (overflow & 0x40) << 3) + 1u;
    const uint32_t start = crtc.reg(0x10) | (overflow & 0x04) << 6 | (overflow & 0x80) << 2;
    // Vertical Retrace End (11h) holds the low 4 bits of the line the pulse
    // ends on.
    uint32_t pulse = ((crtc.reg(0x11) & 0x0Fu) - (start & 0x0Fu)) & 0x0Fu;
    if (pulse == 0) pulse = 16;
    CrtTiming t;
    const uint64_t milliHz = uint64_t{misc.dotClockHz()} * 1000 / (dots * total);
    t.refreshMilliHz = static_cast<uint32_t>(std::clamp<uint64_t>(milliHz, 1000, 1000000));
    t.totalLines = static_cast<uint16_t>(total);
    t.activeLines = static_cast<uint16_t>(std::min(active, total));
    t.retraceStart = static_cast<uint16_t>(std::min(start, total - 1));
    t.retraceLines = static_cast<uint16_t>(std::min(pulse, total - t.retraceStart));
    return t;
}

}  // namespace quorvan::emulated
