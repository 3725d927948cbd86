// The graphics picture as the VGA's registers make it, line by line: the CRT
// controller's display end, offset, start address, maximum scan line and
// double scan, byte/word/doubleword addressing with the CGA and Hercules
// row-scan substitutions, and the line compare; the sequencer's screen-off;
// the graphics controller's shift modes (16 colours, CGA's 2-bit pixels,
// 256 colours); the attribute controller's palette, colour plane enable,
// colour select, 8-bit colour and pel panning.
//
// Pictures are in the mode's own pixels: the lines that double scanning and
// the maximum scan line repeat are shown once, the halved dot clock does not
// widen pixels, so mode 0Dh is 320 x 200 and Mode X 320 x 240.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/vga_attribute.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_crtc_addressing.h"
#include "platform/emulated/vga_graphics.h"
#include "platform/emulated/vga_memory.h"
#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

class VgaRaster {
public:
    VgaRaster(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaGraphicsController& graphics,
              const VgaAttributeController& attribute, const VgaMemory& memory);

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    // The width() DAC indices of picture line `y` into `out`.
    void line(uint32_t y, uint8_t* out);

    // The plane offset that character clock `counter` of scan-line row scan
    // `rowScan` reads (byte, word or doubleword addressing).
    uint32_t address(uint32_t counter, uint32_t rowScan) const;

private:
    enum class Shift { Planar16, Cga4, Packed256 };

    const VgaMemory& memory_;
    uint16_t width_ = 0, height_ = 0;
    uint32_t clocks_ = 0;        // character clocks a line shows
    uint32_t linesPerPicture_ = 1;
    uint32_t doubleScan_ = 1;
    uint32_t scansPerRow_ = 1;   // maximum scan line + 1
    uint32_t rowStep_ = 0;       // character clocks from one row to the next
    uint32_t start_ = 0;
    uint32_t lineCompare_ = 0x3FF;
    uint8_t pan_ = 0;
    bool panBelowSplit_ = true;
    CrtcAddressing addressing_;
    bool cgaRowScan_ = false, herculesRowScan_ = false;
    bool screenOff_ = false;
    Shift shift_ = Shift::Planar16;
    std::array<uint8_t, 16> colors_{};  // attribute palette through colour select
    // 256-colour pixels through the palette registers, nibble by nibble;
    // unused (bytes pass unchanged) while the palette is the identity.
    bool bytesTranslated_ = false;
    std::array<uint8_t, 256> bytes_{};
    std::vector<uint8_t> pixels_;
};

// The DAC index of each 4-bit pixel or text colour: colour plane enable,
// palette register, then colour select for bits 4-5 (when mode control bit
// 7 says so) and 6-7.
std::array<uint8_t, 16> attributeColors(const VgaAttributeController& attribute);

// Whether the registers are those of BIOS mode 13h as set (no tweak, no
// split, no panning, the identity palette), so that the picture is plain
// memory at A0000h.
bool isStandardMode13h(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaAttributeController& attribute);

// Whether the attribute controller passes 256-colour pixels unchanged: each
// nibble's palette register (bits 0-3, after colour plane enable) gives the
// nibble back.
bool passesBytesUnchanged(const VgaAttributeController& attribute);

}  // namespace quorvan::emulated
