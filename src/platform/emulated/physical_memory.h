// The memory of the emulated PC: the first megabyte (conventional memory,
// BIOS data area, VGA windows and video ROM) and the adapter's video memory,
// both in one host reservation laid out as the DPMI host's linear addresses
// (the flat window): linear address L is host address window() + L, so a
// client's near pointers are host pointers. Between and after the two,
// nothing is accessible.
//
//   00000000h  conventional memory, 1 MB
//   00400000h  video memory, as DPMI 0800h maps it (up to 256 MB)
//   then       64 KB that fault, the end of the window
//
// The same bytes are also where zero-based flat pointers and real-mode far
// pointers written as numbers point (memory_views.h).
#pragma once

#include <cstdint>
#include <span>

#include "platform/emulated/host_reservation.h"
#include "platform/emulated/memory_views.h"

namespace quorvan::emulated {

inline constexpr uint32_t kConventionalSize = 0x100000;
inline constexpr uint32_t kBiosDataArea = 0x00400;
inline constexpr uint32_t kGraphicsWindow = 0xA0000;   // mode 13h
inline constexpr uint32_t kMonoTextBuffer = 0xB0000;   // mode 7
inline constexpr uint32_t kColorTextBuffer = 0xB8000;  // modes 0 to 3
inline constexpr uint32_t kVideoRom = 0xC0000;
inline constexpr uint32_t kVideoMemoryPhysical = 0xE0000000;  // linear frame buffer
// Where DPMI 0800h maps video memory. Low enough that the window fits a
// 32-bit process and the web build's memory.
inline constexpr uint32_t kVideoMemoryLinear = 0x00400000;
inline constexpr uint32_t kWindowGuard = 0x10000;

// BIOS data area offsets (segment 0040h).
inline constexpr uint16_t kBdaKeyboardHead = 0x1A;
inline constexpr uint16_t kBdaKeyboardTail = 0x1C;
inline constexpr uint16_t kBdaKeyboardBuffer = 0x1E;  // 16 words, to 3Dh
inline constexpr uint16_t kBdaVideoMode = 0x49;
inline constexpr uint16_t kBdaColumns = 0x4A;
inline constexpr uint16_t kBdaPageSize = 0x4C;       // bytes of one display page
inline constexpr uint16_t kBdaPageStart = 0x4E;
inline constexpr uint16_t kBdaCursorPage0 = 0x50;    // column, then row; 8 pages
inline constexpr uint16_t kBdaCursorType = 0x60;     // end line, then start line
inline constexpr uint16_t kBdaActivePage = 0x62;
inline constexpr uint16_t kBdaCrtcPort = 0x63;
inline constexpr uint16_t kBdaModeSelect = 0x65;     // CGA/MDA mode select register value
inline constexpr uint16_t kBdaCgaPalette = 0x66;     // CGA colour select register value
inline constexpr uint16_t kBdaBreakFlag = 0x71;      // bit 7: Ctrl-Break pressed
inline constexpr uint16_t kBdaRows = 0x84;           // rows - 1
inline constexpr uint16_t kBdaCharHeight = 0x85;     // word
inline constexpr uint16_t kBdaVideoControl = 0x87;   // bit 7: memory kept at the last mode set
inline constexpr uint16_t kBdaSwitches = 0x88;
inline constexpr uint16_t kBdaModeSetOptions = 0x89;
inline constexpr uint16_t kBdaDisplayCombination = 0x8A;

struct PhysicalMemory {
    explicit PhysicalMemory(uint32_t videoBytes)
        : window_(size_t{kVideoMemoryLinear} + videoBytes + kWindowGuard),
          views_(window_, kConventionalSize, kVideoMemoryLinear, videoBytes),
          conventional(views_.conventional(), kConventionalSize),
          video(views_.video(), videoBytes) {}

    uint8_t* bda() { return conventional.data() + kBiosDataArea; }
    uint8_t bdaByte(uint16_t offset) const { return conventional[kBiosDataArea + offset]; }

    // Host address of linear address 0, and the window's length.
    uint8_t* window() const { return window_.base(); }
    uint32_t windowSize() const { return static_cast<uint32_t>(window_.size()); }
    const MemoryViews& views() const { return views_; }

private:
    HostReservation window_;
    MemoryViews views_;

public:
    std::span<uint8_t> conventional;
    std::span<uint8_t> video;
};

}  // namespace quorvan::emulated
