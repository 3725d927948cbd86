// Logical screen larger than the visible mode, panning and the split-screen
// status line.
#include "display/virtual_screen.h"

#include "frame/int16.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "platform/platform.h"
#include "quorvan.h"

namespace quorvan {

namespace {

constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint8_t kCrtcOverflow = 0x07;       // bit 4: line compare bit 8
constexpr uint8_t kCrtcMaxScanLine = 0x09;    // bit 6: line compare bit 9
constexpr uint8_t kCrtcLineCompare = 0x18;    // line compare bits 0-7

void replaceCrtcBit(uint8_t reg, uint8_t mask, bool set) {
    Platform& pc = platform();
    pc.outPort(kCrtcIndex, reg);
    uint8_t value = pc.inPort(kCrtcData);
    value = static_cast<uint8_t>(set ? (value | mask) : (value & ~mask));
    pc.outPort(kCrtcData, value);
}

}  // namespace

void programLineCompare(int16_t line) {
    Platform& pc = platform();
    uint16_t l = asUnsigned16(line);
    pc.outPort(kCrtcIndex, kCrtcLineCompare);
    pc.outPort(kCrtcData, static_cast<uint8_t>(l & 0xFF));
    replaceCrtcBit(kCrtcOverflow, 0x10, (l & 0x100) != 0);
    replaceCrtcBit(kCrtcMaxScanLine, 0x40, (l & 0x200) != 0);
}

// VGA shows displayed lines 0 to L from the display start and lines L + 1
// onward from offset 0, so a status area of n lines needs L = height - n - 1.
// A status area as tall as the screen or taller keeps height - n.
int16_t statusLineCompare(int16_t screenHeight, int16_t status) {
    if (status > 0 && status < screenHeight) return sub16(sub16(screenHeight, status), 1);
    return sub16(screenHeight, status);
}

}  // namespace quorvan

using namespace quorvan;

extern "C" {

void SETVIRTUAL(int16_t width, int16_t height, int16_t status) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    s.logicalWidth = width;
    s.logicalHeight = height;
    s.virtualOn = (s.logicalWidth > s.screenWidth || s.logicalHeight > s.screenHeight) ? 1 : 0;
    if (s.virtualOn) {
        RealModeCallRegs regs{};
        regs.eax = 0x4F06;
        regs.ebx = 0x00;  // set scan-line length in pixels
        regs.ecx = asUnsigned16(s.logicalWidth);
        platform().videoInterrupt(regs);
    }
    if (status > 0) {
        s.statusOn = 1;
        s.statusLines = status;
        programLineCompare(statusLineCompare(s.screenHeight, status));
        SCROLLTO(0, status);
    } else {
        s.statusOn = 0;
    }
}

void SCROLLTO(int16_t x, int16_t y) {
    QUORVAN_ENTRY();
    RealModeCallRegs regs{};
    regs.eax = 0x4F07;
    regs.ebx = 0x0000;  // BH reserved 00h, BL 00h set display start
    regs.ecx = asUnsigned16(x);
    regs.edx = asUnsigned16(y);
    platform().videoInterrupt(regs);
}

void STATUSLINE(uint8_t on) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    if (on) {
        s.statusOn = 1;
        programLineCompare(statusLineCompare(s.screenHeight, s.statusLines));
    } else {
        s.statusOn = 0;
    }
}

}  // extern "C"
