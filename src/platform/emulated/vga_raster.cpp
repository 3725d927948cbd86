/*
 * Turns graphics-mode memory into rows of DAC indices. The constructor decodes the registers once
 * into fields, so an object keeps to the registers as they stood then, while line() fetches from
 * memory_ at each call. line() takes a picture line to a scan line, splits that into row and row
 * scan, gathers the planes through address() into pixels_, and copies out from the panned pixel.
 * pixels_ is scratch that calls share, so two threads must not call line() on one object.
 */
#include "platform/emulated/vga_raster.h"

#include <algorithm>
#include <cstring>

#include "platform/emulated/vga_mode_registers.h"

namespace quorvan::emulated {

namespace {

// Byte i of spread[b] is bit 7 - i of b: one plane's bits as the eight
// pixels of a character clock.
constexpr std::array<uint64_t, 256> kSpread = [] {
    std::array<uint64_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b) {
        // 80h sets byte 0, the leftmost pixel, to 1; 01h sets byte 7.
        for (unsigned i = 0; i < 8; ++i) t[b] |= uint64_t{(b >> (7 - i)) & 1u} << (8 * i);
    }
    return t;
}();

}  // namespace

VgaRaster::VgaRaster(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaGraphicsController& graphics,
                     const VgaAttributeController& attribute, const VgaMemory& memory)
    : memory_(memory) {
    const uint8_t overflow = crtc.reg(0x07);
    const uint8_t maxScanLine = crtc.reg(0x09);
    const uint8_t modeControl = crtc.reg(0x17);
    const uint8_t attributeMode = attribute.reg(0x10);
    // 8Fh in register 12h and an overflow of 1Fh give 100h + 8Fh = 399, thus 400 scan lines.
    const uint32_t displayEnd =
        crtc.reg(0x12) | ((overflow & 0x02u) << 7) | ((overflow & 0x40u) << 3);  // Vertical Display End, 10 bits
    clocks_ = crtc.reg(0x01) + 1u;                                              // Horizontal Display End
    if (attributeMode & 0x40) {
        shift_ = Shift::Packed256;
    } else if (graphics.interleavedShift()) {
        shift_ = Shift::Cga4;
    } else {
        shift_ = Shift::Planar16;
    }
    width_ = static_cast<uint16_t>(clocks_ * (shift_ == Shift::Packed256 ? 4 : 8));
    doubleScan_ = (maxScanLine & 0x80) ? 2 : 1;
    scansPerRow_ = (maxScanLine & 0x1F) + 1u;
    cgaRowScan_ = (modeControl & 0x01) == 0;
    herculesRowScan_ = (modeControl & 0x02) == 0;
    // Lines that repeat the one before are shown once; where the row scan
    // picks memory (CGA interleave), every row scan is a line of its own.
    linesPerPicture_ = doubleScan_ * (cgaRowScan_ || herculesRowScan_ ? 1 : scansPerRow_);
    // 400 scan lines with a maximum scan line register of 41h (two scans a row) make 200; the
    // floor of 1 rules out an empty picture.
    height_ = static_cast<uint16_t>(std::max<uint32_t>(1, (displayEnd + 1) / linesPerPicture_));
    rowStep_ = crtc.reg(0x13) * 2u;
    start_ = (uint32_t{crtc.reg(0x0C)} << 8) | crtc.reg(0x0D);
    lineCompare_ = crtc.lineCompare();
    addressing_ = CrtcAddressing::of(crtc);
    pan_ = attribute.reg(0x13) & 0x0F;
    panBelowSplit_ = (attributeMode & 0x20) == 0;
    screenOff_ = sequencer.screenOff();
    colors_ = attributeColors(attribute);
    // 8-bit colour: the VGA sends each half of a pixel through colour plane
    // enable and the palette registers and joins the two palettes' low four
    // bits into the DAC index (why the BIOS loads 00h-0Fh in mode 13h).
    if (shift_ == Shift::Packed256 && !passesBytesUnchanged(attribute)) {
        const uint8_t planeEnable = attribute.reg(0x12) & 0x0F;
        bytesTranslated_ = true;
        for (unsigned b = 0; b < 256; ++b) {
            // With all planes enabled, palette register 1 at 03h and register 4 at 14h, byte 14h
            // becomes 34h.
            const uint8_t high = attribute.reg(static_cast<uint8_t>((b >> 4) & planeEnable)) & 0x0F;
            const uint8_t low = attribute.reg(static_cast<uint8_t>(b & planeEnable)) & 0x0F;
            bytes_[b] = static_cast<uint8_t>(high << 4 | low);
        }
    }
    // One clock more than is shown, since panning starts the copy up to 7 pixels in; 8-bit colour
    // fills only half of the buffer.
    pixels_.resize(size_t{clocks_ + 1} * 8);
}

uint32_t VgaRaster::address(uint32_t counter, uint32_t rowScan) const {
    uint32_t a = addressing_.at(counter);
    // Row scan bit 0 replaces address bit 13, so odd row scans read the bank at 2000h; the next
    // line does the same with row scan bit 1 and address bit 14.
    if (cgaRowScan_) a = (a & ~0x2000u) | ((rowScan & 1) << 13);
    if (herculesRowScan_) a = (a & ~0x4000u) | ((rowScan & 2) << 13);
    return a & 0xFFFF;
}

void VgaRaster::line(uint32_t y, uint8_t* out) {
    if (screenOff_) {
        std::memset(out, 0, width_);
        return;
    }
    // The first scan line of picture line y; below the line compare the
    // picture starts again from address 0 (unpanned where mode control bit
    // 5 says so).
    const SplitScan at = SplitScan::of(y * linesPerPicture_, start_, lineCompare_);
    const uint8_t pan = at.below && !panBelowSplit_ ? 0 : pan_;
    // With double scan, CGA interleave and two scans a row, scans 2 and 3 give row 1: row scan 1
    // at the same counter as scan 0.
    const uint32_t row = at.scan / doubleScan_;
    const uint32_t rowScan = row % scansPerRow_;
    const uint32_t counter = at.base + (row / scansPerRow_) * rowStep_;
    uint8_t* px = pixels_.data();
    uint8_t cell[4];
    uint32_t skip;
    switch (shift_) {
        case Shift::Packed256:
            for (uint32_t k = 0; k <= clocks_; ++k) {
                memory_.fetch(address(counter + k, rowScan), cell);
                std::memcpy(px + k * 4, cell, 4);
            }
            if (bytesTranslated_) {
                for (uint32_t i = 0; i < (clocks_ + 1) * 4; ++i) px[i] = bytes_[px[i]];
            }
            // Panning counts half pixels here: 2, 4 and 6 skip 1, 2 and 3 pixels.
            skip = (pan >> 1) & 3;
            break;
        case Shift::Cga4:
            for (uint32_t k = 0; k <= clocks_; ++k) {
                memory_.fetch(address(counter + k, rowScan), cell);
                for (unsigned i = 0; i < 8; ++i) {
                    uint8_t b = cell[i >> 2];
                    // The leftmost pixel is in the top two bits: 1Bh gives 0, 1, 2, 3.
                    unsigned v = (b >> (6 - 2 * (i & 3))) & 3;
                    px[k * 8 + i] = colors_[v];
                }
            }
            skip = pan & 7;
            break;
        default:
            for (uint32_t k = 0; k <= clocks_; ++k) {
                memory_.fetch(address(counter + k, rowScan), cell);
                // Spread bytes are 0 or 1, so plane p fills bit p of each pixel without touching
                // its neighbours: top bits set in planes 0 and 2 alone make the first pixel 5.
                uint64_t v = kSpread[cell[0]] | kSpread[cell[1]] << 1 | kSpread[cell[2]] << 2 | kSpread[cell[3]] << 3;
                for (unsigned i = 0; i < 8; ++i) px[k * 8 + i] = colors_[(v >> (8 * i)) & 0x0F];
            }
            skip = pan & 7;
            break;
    }
    std::memcpy(out, px + skip, width_);
}

std::array<uint8_t, 16> attributeColors(const VgaAttributeController& attribute) {
    const uint8_t attributeMode = attribute.reg(0x10);
    const uint8_t planeEnable = attribute.reg(0x12) & 0x0F;
    const uint8_t colorSelect = attribute.reg(0x14);
    std::array<uint8_t, 16> colors{};
    for (unsigned v = 0; v < 16; ++v) {
        uint8_t p = attribute.reg(static_cast<uint8_t>(v & planeEnable));
        // Palette value 15h with colour select 06h gives 25h here and 65h after the next step;
        // with mode control bit 7 clear, 15h and then 55h.
        uint8_t index = (attributeMode & 0x80) ? static_cast<uint8_t>(((colorSelect & 0x03) << 4) | (p & 0x0F))
                                               : static_cast<uint8_t>(p & 0x3F);
        colors[v] = static_cast<uint8_t>(index | ((colorSelect & 0x0C) << 4));
    }
    return colors;
}

bool isStandardMode13h(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaAttributeController& attribute) {
    static const VgaModeRegisters& mode13h = *vgaModeRegisters(0x13);
    // Just these CRTC registers are compared, so a mode retimed through others, such as the
    // horizontal total, still counts as standard.
    static constexpr uint8_t kShown[] = {0x01, 0x07, 0x09, 0x0C, 0x0D, 0x12, 0x13, 0x14, 0x17};
    if (!sequencer.chain4() || sequencer.screenOff()) return false;
    for (uint8_t r : kShown) {
        if (crtc.reg(r) != mode13h.crtc[r]) return false;
    }
    return crtc.lineCompare() >= 399 && attribute.reg(0x10) == mode13h.attribute[0x10] &&
           (attribute.reg(0x13) & 0x0F) == 0 && passesBytesUnchanged(attribute);
}

bool passesBytesUnchanged(const VgaAttributeController& attribute) {
    // With all four planes enabled the mask changes no nibble, so the loop can read register v
    // directly; with 07h, nibble 8 would use register 0.
    if ((attribute.reg(0x12) & 0x0F) != 0x0F) return false;
    for (uint8_t v = 0; v < 16; ++v) {
        if ((attribute.reg(v) & 0x0F) != v) return false;
    }
    return true;
}

}  // namespace quorvan::emulated
