// Standard byte layouts of the DPMI real-mode call record and the VBE blocks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan {

#pragma pack(push, 1)

// DPMI real-mode call structure (functions 0300h to 0302h), 50 bytes.
struct RealModeCallRegs {
    uint32_t edi;
    uint32_t esi;
    uint32_t ebp;
    uint32_t reserved;  // ESP, ignored by the host
    uint32_t ebx;
    uint32_t edx;
    uint32_t ecx;
    uint32_t eax;
    uint16_t flags;
    uint16_t es;
    uint16_t ds;
    uint16_t fs;
    uint16_t gs;
    uint16_t ip;
    uint16_t cs;
    uint16_t sp;
    uint16_t ss;
};
static_assert(sizeof(RealModeCallRegs) == 50);

// VBE 4F00h controller information. 256 bytes are returned unless the caller
// puts "VBE2" in the signature first; then all 512 are written.
struct VbeInfoBlock {
    char vbeSignature[4];        // "VESA"
    uint16_t vbeVersion;         // BCD, 0200h for VBE 2.0
    uint32_t oemStringPtr;       // real-mode far pointer
    uint8_t capabilities[4];
    uint32_t videoModePtr;       // real-mode far pointer to a list ended by FFFFh
    uint16_t totalMemory;        // in 64 KB blocks
    uint16_t oemSoftwareRev;     // VBE 2.0 and later
    uint32_t oemVendorNamePtr;
    uint32_t oemProductNamePtr;
    uint32_t oemProductRevPtr;
    uint8_t reserved[222];
    uint8_t oemData[256];
};
static_assert(sizeof(VbeInfoBlock) == 512);
static_assert(offsetof(VbeInfoBlock, vbeVersion) == 4);
static_assert(offsetof(VbeInfoBlock, videoModePtr) == 14);
static_assert(offsetof(VbeInfoBlock, totalMemory) == 18);

// VBE 4F01h mode information, 256 bytes.
struct ModeInfoBlock {
    uint16_t modeAttributes;  // bit 0 supported, bit 4 graphics, bit 7 linear frame buffer, bit 10 triple buffering
    uint8_t winAAttributes;
    uint8_t winBAttributes;
    uint16_t winGranularity;  // KB
    uint16_t winSize;         // KB
    uint16_t winASegment;
    uint16_t winBSegment;
    uint32_t winFuncPtr;
    uint16_t bytesPerScanLine;
    uint16_t xResolution;
    uint16_t yResolution;
    uint8_t xCharSize;
    uint8_t yCharSize;
    uint8_t numberOfPlanes;
    uint8_t bitsPerPixel;
    uint8_t numberOfBanks;
    uint8_t memoryModel;  // 4 = packed pixel
    uint8_t bankSize;
    uint8_t numberOfImagePages;
    uint8_t reserved1;
    uint8_t redMaskSize;
    uint8_t redFieldPosition;
    uint8_t greenMaskSize;
    uint8_t greenFieldPosition;
    uint8_t blueMaskSize;
    uint8_t blueFieldPosition;
    uint8_t rsvdMaskSize;
    uint8_t rsvdFieldPosition;
    uint8_t directColorModeInfo;
    uint32_t physBasePtr;  // VBE 2.0 and later
    uint32_t offScreenMemOffset;
    uint16_t offScreenMemSize;
    uint16_t linBytesPerScanLine;  // VBE 3.0 and later
    uint8_t bnkNumberOfImagePages;
    uint8_t linNumberOfImagePages;
    uint8_t linRedMaskSize;
    uint8_t linRedFieldPosition;
    uint8_t linGreenMaskSize;
    uint8_t linGreenFieldPosition;
    uint8_t linBlueMaskSize;
    uint8_t linBlueFieldPosition;
    uint8_t linRsvdMaskSize;
    uint8_t linRsvdFieldPosition;
    uint32_t maxPixelClock;
    uint8_t reserved2[190];
};
static_assert(sizeof(ModeInfoBlock) == 256);
static_assert(offsetof(ModeInfoBlock, bytesPerScanLine) == 16);
static_assert(offsetof(ModeInfoBlock, bitsPerPixel) == 25);
static_assert(offsetof(ModeInfoBlock, memoryModel) == 27);
static_assert(offsetof(ModeInfoBlock, physBasePtr) == 40);
static_assert(offsetof(ModeInfoBlock, linBytesPerScanLine) == 50);

#pragma pack(pop)

// Mode attribute bits of ModeInfoBlock.
inline constexpr uint16_t kModeSupported = 0x0001;
inline constexpr uint16_t kModeColor = 0x0008;
inline constexpr uint16_t kModeGraphics = 0x0010;
inline constexpr uint16_t kModeLinearFrameBuffer = 0x0080;
inline constexpr uint16_t kModeTripleBuffering = 0x0400;  // VBE 3.0: 4F07h 02h and 04h

// Mode number flags of 4F02h.
inline constexpr uint16_t kVbeLinearFrameBuffer = 0x4000;
inline constexpr uint16_t kVbeKeepMemory = 0x8000;

}  // namespace quorvan
