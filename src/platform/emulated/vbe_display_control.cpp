// VBE 4F06h (logical scan-line length) and 4F07h (display start).
#include <algorithm>

#include "platform/emulated/vbe_registers.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

using namespace vbe;

namespace {

// The scan-line length of 8-bpp modes goes in steps of 8 bytes (the CRT
// controller's offset register counts 8-byte units).
constexpr uint32_t kLineGranularity = 8;
// The largest length BX can report, in whole steps.
constexpr uint32_t kLongestLine = 0xFFFF / kLineGranularity * kLineGranularity;

uint32_t roundUpToGranularity(uint32_t bytes) {
    return (bytes + kLineGranularity - 1) / kLineGranularity * kLineGranularity;
}

}  // namespace

uint32_t VideoBios::maxBytesPerLine(uint16_t height) const {
    uint64_t held = height ? memory_.video.size() / height : 0;
    return static_cast<uint32_t>(std::min<uint64_t>(held / kLineGranularity * kLineGranularity, kLongestLine));
}

bool VideoBios::pageFits(uint64_t start) const {
    uint64_t end = start + uint64_t{display_.height - 1u} * display_.bytesPerLine + display_.width;
    return end <= memory_.video.size();
}

// 4F06h, in VBE modes only (034Fh otherwise):
//   BL 00h set the length in pixels (CX), 02h in bytes (CX, VBE 2.0): the
//     length is at least the displayed width and is rounded up to 8 bytes;
//     longer than video memory holds for the mode's lines: 024Fh, no change.
//     A display start whose page would then reach past video memory goes
//     back to 0, 0.
//   BL 01h get.
//   BL 03h get the maximum (VBE 2.0): BX bytes, CX pixels.
// Set and get return BX bytes per line, CX pixels per line and DX the number
// of whole lines that fit in video memory.
void VideoBios::scanLineLength(RealModeCallRegs& regs) {
    if (display_.kind != DisplayKind::Vbe) {
        setAx(regs, kInvalidInMode);
        return;
    }
    uint8_t sub = bl(regs);
    bool vbe2 = vbeVersion_ >= kVersion20;
    uint32_t maximum = maxBytesPerLine(display_.height);
    if (sub == 0x00 || (sub == 0x02 && vbe2)) {
        // One byte per pixel: pixels and bytes are the same count.
        uint32_t length = roundUpToGranularity(std::max<uint32_t>(cx(regs), display_.width));
        if (length > maximum) {
            setAx(regs, kNotInHardware);
            return;
        }
        display_.bytesPerLine = length;
        // The shown page stays in video memory, as 4F07h keeps it: a start
        // whose page the longer lines would carry past the end goes back to
        // the first line (and stays saveable by 4F04h).
        if (!pageFits(uint64_t{display_.startY} * length + display_.startX)) {
            display_.startX = 0;
            display_.startY = 0;
        }
    } else if (sub == 0x03 && vbe2) {
        setAx(regs, kOk);
        setBx(regs, static_cast<uint16_t>(maximum));
        setCx(regs, static_cast<uint16_t>(maximum));
        return;
    } else if (sub != 0x01) {
        setAx(regs, kFailed);
        return;
    }
    setAx(regs, kOk);
    setBx(regs, static_cast<uint16_t>(display_.bytesPerLine));
    setCx(regs, static_cast<uint16_t>(display_.bytesPerLine));
    setDx(regs, static_cast<uint16_t>(std::min<uint64_t>(memory_.video.size() / display_.bytesPerLine, 0xFFFF)));
}

// 4F07h, in VBE modes only (034Fh otherwise):
//   BL 00h set the start (CX first pixel, DX first line); 80h the same at
//     the start of the next vertical retrace (VBE 2.0).
//   BL 01h get: BH 00h, CX first pixel, DX first line.
//   BL 02h schedule the start at byte ECX for the next retrace, 82h set it
//     there at the start of the next retrace, 04h get whether the scheduled
//     start has been shown (CX non-zero) (VBE 3.0).
//   BL 03h, 05h, 06h, 83h (stereo, VBE 3.0): 024Fh, no stereo hardware.
// A start whose page would reach past video memory fails with 014Fh and
// changes nothing.
void VideoBios::displayStart(RealModeCallRegs& regs) {
    if (display_.kind != DisplayKind::Vbe) {
        setAx(regs, kInvalidInMode);
        return;
    }
    uint8_t sub = bl(regs);
    bool vbe2 = vbeVersion_ >= kVersion20;
    bool vbe3 = vbeVersion_ >= kVersion30;
    auto setStart = [&](uint32_t x, uint32_t y, bool duringRetrace) {
        if (!pageFits(uint64_t{y} * display_.bytesPerLine + x)) {
            setAx(regs, kFailed);
            return false;
        }
        if (duringRetrace) waitForRetrace();
        display_.startX = x;
        display_.startY = y;
        setAx(regs, kOk);
        return true;
    };
    auto setStartAddress = [&](uint32_t address, bool duringRetrace) {
        return setStart(address % display_.bytesPerLine, address / display_.bytesPerLine, duringRetrace);
    };
    switch (sub) {
        case 0x00: setStart(cx(regs), dx(regs), false); return;
        case 0x80:
            if (!vbe2) break;
            setStart(cx(regs), dx(regs), true);
            return;
        case 0x01:
            setAx(regs, kOk);
            setBh(regs, 0);
            setCx(regs, static_cast<uint16_t>(display_.startX));
            setDx(regs, static_cast<uint16_t>(display_.startY));
            return;
        case 0x02:
            if (!vbe3) break;
            // Pictures are taken at the retrace, so a start set now is the
            // one the next frame shows; it has been shown once a retrace
            // has begun since.
            if (setStartAddress(regs.ecx, false)) {
                flipPending_ = true;
                flipScheduledAt_ = retraceCount();
            }
            return;
        case 0x82:
            if (!vbe3) break;
            setStartAddress(regs.ecx, true);
            return;
        case 0x04:
            if (!vbe3) break;
            if (flipPending_ && retraceCount() > flipScheduledAt_) flipPending_ = false;
            setAx(regs, kOk);
            setCx(regs, flipPending_ ? 0 : 1);
            return;
        case 0x03: case 0x05: case 0x06: case 0x83:
            if (!vbe3) break;
            setAx(regs, kNotInHardware);
            return;
        default: break;
    }
    setAx(regs, kFailed);
}

}  // namespace quorvan::emulated
