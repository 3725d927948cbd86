// The memory of the emulated PC: the first megabyte (conventional memory,
// BIOS data area, VGA windows and video ROM) and the adapter's video memory.
#pragma once

#include <cstdint>
#include <vector>

namespace quorvan::emulated {

inline constexpr uint32_t kConventionalSize = 0x100000;
inline constexpr uint32_t kBiosDataArea = 0x00400;
inline constexpr uint32_t kGraphicsWindow = 0xA0000;   // mode 13h
inline constexpr uint32_t kMonoTextBuffer = 0xB0000;   // mode 7
inline constexpr uint32_t kColorTextBuffer = 0xB8000;  // modes 0 to 3
inline constexpr uint32_t kVideoRom = 0xC0000;
inline constexpr uint32_t kVideoMemoryPhysical = 0xE0000000;  // linear frame buffer

// BIOS data area offsets (segment 0040h).
inline constexpr uint16_t kBdaKeyboardHead = 0x1A;
inline constexpr uint16_t kBdaKeyboardTail = 0x1C;
inline constexpr uint16_t kBdaKeyboardBuffer = 0x1E;  // 16 words, to 3Dh
inline constexpr uint16_t kBdaVideoMode = 0x49;
inline constexpr uint16_t kBdaColumns = 0x4A;
inline constexpr uint16_t kBdaCursorPage0 = 0x50;    // column, then row
inline constexpr uint16_t kBdaCrtcPort = 0x63;
inline constexpr uint16_t kBdaBreakFlag = 0x71;      // bit 7: Ctrl-Break pressed
inline constexpr uint16_t kBdaRows = 0x84;           // rows - 1

struct PhysicalMemory {
    explicit PhysicalMemory(uint32_t videoBytes) : conventional(kConventionalSize), video(videoBytes) {}

    uint8_t* bda() { return conventional.data() + kBiosDataArea; }
    uint8_t bdaByte(uint16_t offset) const { return conventional[kBiosDataArea + offset]; }

    std::vector<uint8_t> conventional;
    std::vector<uint8_t> video;
};

}  // namespace quorvan::emulated
