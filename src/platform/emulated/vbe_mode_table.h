// The modes of the emulated adapter: the 8-bpp VBE modes with their numbers,
// and the standard BIOS modes 00h-13h with what a VGA BIOS records of them in
// the BIOS data area.
#pragma once

#include <cstdint>
#include <span>

namespace quorvan::emulated {

enum class DisplayKind {
    Text,          // BIOS text modes 00h-03h and 07h
    Graphics13h,   // BIOS mode 13h, 320 x 200 x 256 at A000h
    Vbe,           // an 8-bpp VBE mode
    BiosGraphics,  // BIOS modes 04h-06h (CGA) and 0Dh-12h and VBE 102h (planar), shown from the VGA registers
};

struct VbeModeSpec {
    uint16_t number;
    uint16_t width;
    uint16_t height;
    uint8_t charHeight;      // cell height of the mode's character grid
    uint8_t bitsPerPixel = 8;  // 8: packed pixels in video memory; 4: the VGA's four planes at A000h
};

// 100h-107h of the VBE mode numbering, with 102h the 16-colour mode in the
// VGA's planes; the low-resolution modes 150h-153h as a widely used emulated
// adapter numbers them, and two of this adapter's own: 154h (400 x 300) and
// 155h (512 x 384).
inline constexpr VbeModeSpec kVbeModes[] = {
    {0x100, 640, 400, 16},  {0x101, 640, 480, 16}, {0x102, 800, 600, 16, 4}, {0x103, 800, 600, 16}, {0x105, 1024, 768, 16},
    {0x107, 1280, 1024, 16}, {0x150, 320, 200, 8},  {0x151, 320, 240, 8},  {0x152, 320, 400, 8},
    {0x153, 320, 480, 8},   {0x154, 400, 300, 8},  {0x155, 512, 384, 16},
};

// The BIOS data area's mode number (49h) of planar VBE mode 102h, the
// number a VGA BIOS with VBE gives it.
inline constexpr uint8_t kPlanarVbeBiosMode = 0x6A;

// The VBE mode `number` (bits 0-8), or null.
const VbeModeSpec* findVbeMode(uint16_t number);

// A BIOS mode as the video BIOS sets it.
struct BiosModeSpec {
    uint8_t mode;
    DisplayKind kind;
    uint16_t width, height;  // the picture (text: 9 x 16 cells)
    uint8_t columns, rows;   // character grid
    uint8_t charHeight;
    uint16_t pageSize;       // bytes of one display page (BIOS data 4Ch)
    uint32_t buffer;         // start of the mode's memory in the first megabyte
    uint8_t modeSelect;      // CGA/MDA mode select value for 65h; 0: left as it was
    uint8_t cgaPalette;      // CGA colour select value for 66h; 0: left as it was
};

// Every standard VGA mode from 00h to 13h (08h-0Ch are not VGA modes).
std::span<const BiosModeSpec> biosModes();
const BiosModeSpec* findBiosMode(uint8_t mode);

}  // namespace quorvan::emulated
