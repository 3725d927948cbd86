// The text-mode picture as the VGA's registers make it, line by line: the
// characters in plane 0 and their attributes in plane 1 at the CRT
// controller's addresses (start address, offset, byte/word/doubleword
// addressing, maximum scan line, preset row scan, double scan, line
// compare), their glyphs in plane 2 from the fonts the sequencer's character
// map select names (attribute bit 3 picks the second one), 8- or 9-dot
// cells (clocking mode), the ninth column of the line-graphics characters
// C0h-DFh (attribute mode control bit 2), blinking or bright backgrounds
// (bit 3), the underline (CRTC 14h, all nine dots) and the cursor (CRTC
// 0Ah, 0Bh, 0Eh, 0Fh: the font's eight dots, the ninth as for the
// character); colours through the attribute controller as in graphics modes.
//
// Blinking follows the vertical retraces: the cursor is on for 8 and off
// for 8, blinking characters show for 16 and hide for 16. The halved dot
// clock of the 40-column modes does not widen the cells.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/vga_attribute.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_crtc_addressing.h"
#include "platform/emulated/vga_memory.h"
#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

class VgaTextRaster {
public:
    // `retraces`: the vertical retraces so far, for the blink phases.
    VgaTextRaster(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaAttributeController& attribute,
                  const VgaMemory& memory, uint64_t retraces);

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    // The width() DAC indices of picture line `y` into `out`.
    void line(uint32_t y, uint8_t* out);

    // Plane 2's offset of font `font` (0-7, as character map select numbers
    // them): 8 KB each, 0-3 at 16 KB steps, 4-7 between them.
    static uint32_t fontOffset(unsigned font) { return (font & 3) * 0x4000u + ((font >> 2) & 1) * 0x2000u; }

private:
    uint32_t address(uint32_t counter) const;

    const VgaMemory& memory_;
    uint16_t width_ = 0, height_ = 0;
    uint32_t columns_ = 0;
    unsigned cellWidth_ = 9;
    uint32_t doubleScan_ = 1;
    uint32_t scansPerRow_ = 16;
    uint32_t presetRowScan_ = 0;
    uint32_t rowStep_ = 0;
    uint32_t start_ = 0;
    uint32_t lineCompare_ = 0x3FF;
    CrtcAddressing addressing_;
    unsigned pan_ = 0;
    bool panBelowSplit_ = true;
    bool screenOff_ = false;
    bool lineGraphics_ = false;
    bool blinkEnabled_ = false;
    bool blinkShown_ = true;  // blinking characters in their visible phase
    uint32_t fontA_ = 0, fontB_ = 0;
    uint32_t underline_ = 0x1F;
    bool cursorShown_ = false;
    uint32_t cursorAddress_ = 0;
    uint32_t cursorStart_ = 0, cursorEnd_ = 0;
    std::array<uint8_t, 16> colors_{};
    std::vector<uint8_t> pixels_;
};

}  // namespace quorvan::emulated
