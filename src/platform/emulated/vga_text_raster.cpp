/*
 * Draws text screens as rows of DAC indices. The constructor decodes the registers and the retrace
 * count into fields, which fixes the blink phases for the object's life. line() finds the
 * character row and row scan, then for each column fetches character and attribute, reads the
 * glyph's bits from plane 2, and applies blinking, cursor, ninth dot and underline in that order
 * before colouring. The cells go to pixels_, scratch that calls share, and the panned part is
 * copied out.
 */
#include "platform/emulated/vga_text_raster.h"

#include <algorithm>
#include <cstring>

#include "platform/emulated/vga_raster.h"

namespace quorvan::emulated {

VgaTextRaster::VgaTextRaster(const VgaCrtc& crtc, const VgaSequencer& sequencer,
                             const VgaAttributeController& attribute, const VgaMemory& memory, uint64_t retraces)
    : memory_(memory) {
    const uint8_t overflow = crtc.reg(0x07);
    const uint8_t maxScanLine = crtc.reg(0x09);
    const uint8_t attributeMode = attribute.reg(0x10);
    const uint32_t displayEnd =
        crtc.reg(0x12) | ((overflow & 0x02u) << 7) | ((overflow & 0x40u) << 3);  // Vertical Display End, 10 bits
    columns_ = crtc.reg(0x01) + 1u;                                             // Horizontal Display End
    cellWidth_ = sequencer.eightDotCharacters() ? 8 : 9;
    width_ = static_cast<uint16_t>(columns_ * cellWidth_);
    doubleScan_ = (maxScanLine & 0x80) ? 2 : 1;
    // Each row scan shows its own line of the glyph, so only double scanning folds lines together.
    height_ = static_cast<uint16_t>(std::max<uint32_t>(1, (displayEnd + 1) / doubleScan_));
    scansPerRow_ = (maxScanLine & 0x1F) + 1u;
    presetRowScan_ = crtc.reg(0x08) & 0x1F;
    rowStep_ = crtc.reg(0x13) * 2u;
    start_ = (uint32_t{crtc.reg(0x0C)} << 8) | crtc.reg(0x0D);
    lineCompare_ = crtc.lineCompare();
    addressing_ = CrtcAddressing::of(crtc);
    // Horizontal pel panning: in 9-dot cells 8 is no shift and 0-7 shift by
    // one more.
    const unsigned pan = attribute.reg(0x13) & 0x0F;
    pan_ = cellWidth_ == 9 ? (pan >= 8 ? 0 : pan + 1) : pan & 7;
    panBelowSplit_ = (attributeMode & 0x20) == 0;
    screenOff_ = sequencer.screenOff();
    lineGraphics_ = cellWidth_ == 9 && (attributeMode & 0x04) != 0;
    blinkEnabled_ = (attributeMode & 0x08) != 0;
    blinkShown_ = (retraces / 16) % 2 == 0;
    fontA_ = fontOffset(sequencer.fontA());
    fontB_ = fontOffset(sequencer.fontB());
    underline_ = crtc.reg(0x14) & 0x1F;
    const uint8_t cursorStart = crtc.reg(0x0A);
    cursorShown_ = (cursorStart & 0x20) == 0 && (retraces / 8) % 2 == 0;
    cursorStart_ = cursorStart & 0x1F;
    cursorEnd_ = crtc.reg(0x0B) & 0x1F;
    cursorAddress_ = (uint32_t{crtc.reg(0x0E)} << 8) | crtc.reg(0x0F);
    colors_ = attributeColors(attribute);
    // One spare cell is enough: panning skips at most 8 dots of a 9-dot cell and 7 of an 8-dot
    // one.
    pixels_.resize(size_t{columns_ + 1} * cellWidth_);
}

uint32_t VgaTextRaster::address(uint32_t counter) const {
    return addressing_.at(counter) & 0xFFFF;
}

void VgaTextRaster::line(uint32_t y, uint8_t* out) {
    if (screenOff_) {
        std::memset(out, 0, width_);
        return;
    }
    // Below the line compare the picture starts again from address 0 and
    // row scan 0.
    const SplitScan at = SplitScan::of(y * doubleScan_, start_, lineCompare_);
    const uint32_t preset = at.below ? 0 : presetRowScan_;
    const unsigned pan = at.below && !panBelowSplit_ ? 0 : pan_;
    // The preset scrolls by less than a character: with a preset of 3 and 16 scans a row, scan 13
    // of a single-scanned picture already gives 16, row scan 0 of the next row.
    const uint32_t row = at.scan / doubleScan_ + preset;
    const uint32_t rowScan = row % scansPerRow_;
    const uint32_t first = at.base + (row / scansPerRow_) * rowStep_;
    const bool cursorRow = cursorShown_ && cursorStart_ <= rowScan && rowScan <= cursorEnd_;
    const bool underlineRow = rowScan == underline_;
    const bool split = fontA_ != fontB_;
    uint8_t* px = pixels_.data();
    uint8_t cell[4];
    for (uint32_t k = 0; k <= columns_; ++k) {
        const uint32_t counter = first + k;
        memory_.fetch(address(counter), cell);
        const uint8_t character = cell[0];
        const uint8_t attr = cell[1];
        const uint32_t font = split && (attr & 0x08) ? fontB_ : fontA_;
        const bool lineGraphic = lineGraphics_ && character >= 0xC0 && character <= 0xDF;
        // A glyph takes 32 bytes however tall the cell is: character 41h at row scan 5 reads 825h
        // into its font.
        uint32_t bits = memory_.plane(2, font + character * 32u + rowScan);
        // Blanking comes before the cursor, so the cursor still shows over a character in its
        // hidden phase.
        if (blinkEnabled_ && (attr & 0x80) && !blinkShown_) bits = 0;
        // The cursor lines are all foreground in the eight dots of the font.
        if (cursorRow && counter == cursorAddress_) bits = 0xFF;
        // Nine dots, the first in bit 8: the ninth repeats the eighth for
        // line graphics, else it is background; the underline covers all.
        uint32_t glyph = bits << 1;
        // Font bits 01h make 002h, or 003h for line graphics.
        if (lineGraphic) glyph |= bits & 1;
        // The mask leaves out brightness and blinking, so attributes 01h, 09h, 81h and 89h are
        // underlined.
        if (underlineRow && (attr & 0x77) == 0x01) glyph = 0x1FF;
        const uint8_t foreground = colors_[attr & 0x0F];
        // Attribute F0h has background 7 while bit 7 means blinking, else 15.
        const uint8_t background = colors_[blinkEnabled_ ? (attr >> 4) & 0x07 : attr >> 4];
        // An 8-dot cell stops before bit 0, which drops the ninth dot.
        for (unsigned i = 0; i < cellWidth_; ++i) *px++ = (glyph >> (8 - i)) & 1 ? foreground : background;
    }
    std::memcpy(out, pixels_.data() + pan, width_);
}

}  // namespace quorvan::emulated
