// The monitor picture computed the straightforward way, pixel by pixel: for
// every pixel its memory offset, a bounds test and the DAC entry that the
// pixel mask selects. The scan-out must give exactly these pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"

namespace quorvan::testing {

// The index is masked before the DAC lookup: with a mask of 0x0F, index 0x23 shows entry 3.
// `pixel` counts pixels, not bytes, and p.rgb must already have its full size.
inline void putReferenceColor(emulated::Picture& p, size_t pixel, const emulated::VgaDac& dac, uint8_t index) {
    const emulated::Rgb c = dac.shown(static_cast<uint8_t>(index & dac.pixelMask()));
    p.rgb[pixel * 3 + 0] = c.red;
    p.rgb[pixel * 3 + 1] = c.green;
    p.rgb[pixel * 3 + 2] = c.blue;
}

inline void scanReferenceGraphics(emulated::Picture& p, const uint8_t* memory, size_t memorySize, uint32_t stride,
                                  uint32_t start, uint16_t lineCompare, const emulated::VgaDac& dac) {
    for (uint32_t y = 0; y < p.height; ++y) {
        // Below the split the picture continues from the start of memory.
        uint64_t line = y <= lineCompare ? uint64_t{start} + uint64_t{y} * stride
                                         : uint64_t{y - lineCompare - 1} * stride;
        for (uint32_t x = 0; x < p.width; ++x) {
            uint64_t offset = line + x;
            // Past the end of memory the index is 0, which still goes through the DAC, so such
            // pixels take the colour of entry 0 and need not be black.
            uint8_t index = offset < memorySize ? memory[offset] : 0;
            putReferenceColor(p, size_t{y} * p.width + x, dac, index);
        }
    }
}

// A text mode from the VGA's registers, pixel by pixel: the scan line's
// character row and row scan, the cell's character and attribute in planes
// 0 and 1 at its word address, the glyph's bit in plane 2 (the ninth dot
// from the eighth for C0h-DFh when line graphics are on), the cursor and
// blinking in their phases at `retraces`, then the attribute colours.
inline void scanReferenceText(emulated::Picture& p, emulated::EmulatedPc& pc, uint64_t retraces) {
    auto crtc = [&](uint8_t i) { return uint32_t{pc.crtc().reg(i)}; };
    const uint32_t mode = pc.attribute().reg(0x10);
    const uint32_t cell = pc.sequencer().eightDotCharacters() ? 8 : 9;
    const uint32_t scans = (crtc(0x09) & 0x1F) + 1, doubleScan = (crtc(0x09) & 0x80) ? 2 : 1;
    const uint32_t cursorAt = crtc(0x0E) << 8 | crtc(0x0F);
    const bool cursorOn = !(crtc(0x0A) & 0x20) && (retraces / 8) % 2 == 0;
    const bool blinkOn = (retraces / 16) % 2 == 0;
    const std::array<uint8_t, 16> colors = emulated::attributeColors(pc.attribute());
    for (uint32_t y = 0; y < p.height; ++y) {
        uint32_t scan = y * doubleScan, base = crtc(0x0C) << 8 | crtc(0x0D), preset = crtc(0x08) & 0x1F;
        if (scan > pc.crtc().lineCompare()) scan -= pc.crtc().lineCompare() + 1, base = 0, preset = 0;
        const uint32_t row = scan / doubleScan + preset;
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t counter = base + row / scans * crtc(0x13) * 2 + x / cell;
            const uint32_t a = (counter * 2 + ((counter >> ((crtc(0x17) & 0x20) ? 15 : 13)) & 1)) & 0xFFFF;
            const uint8_t character = pc.vgaMemory().plane(0, a), attr = pc.vgaMemory().plane(1, a);
            const uint32_t rowScan = row % scans, dot = x % cell;
            const uint32_t font = emulated::VgaTextRaster::fontOffset(
                (attr & 0x08) ? pc.sequencer().fontB() : pc.sequencer().fontA());
            const uint8_t glyph = pc.vgaMemory().plane(2, font + character * 32u + rowScan);
            const bool lineGraphic = (mode & 0x04) && character >= 0xC0 && character <= 0xDF;
            const bool blinks = (mode & 0x08) && (attr & 0x80);
            const bool cursor =
                cursorOn && counter == cursorAt && rowScan >= (crtc(0x0A) & 0x1F) && rowScan <= (crtc(0x0B) & 0x1F);
            // The eight dots of the font (all of them on cursor lines), the
            // ninth from the eighth for line graphics.
            bool ink = dot < 8 ? ((glyph >> (7 - dot)) & 1) != 0 : lineGraphic && (glyph & 1);
            if (blinks && !blinkOn) ink = false;
            if (cursor) ink = dot < 8 || lineGraphic;
            if (rowScan == (crtc(0x14) & 0x1F) && (attr & 0x77) == 0x01) ink = true;
            const uint32_t background = (mode & 0x08) ? (attr >> 4) & 7 : attr >> 4;
            putReferenceColor(p, size_t{y} * p.width + x, pc.dac(), colors[ink ? attr & 0x0F : background]);
        }
    }
}

// A BIOS graphics mode from the VGA's registers, pixel by pixel: the scan
// line of the pixel, its row and row scan, the character clock's address in
// byte, word or doubleword mode, the planes' bits of the pixel, then colour
// plane enable, palette and colour select (8-bit colour: the byte itself).
inline void scanReferenceVga(emulated::Picture& p, emulated::EmulatedPc& pc) {
    auto crtc = [&](uint8_t i) { return uint32_t{pc.crtc().reg(i)}; };
    auto attribute = [&](uint8_t i) { return uint32_t{pc.attribute().reg(i)}; };
    const bool packed = attribute(0x10) & 0x40;
    const bool cga = !packed && pc.graphics().interleavedShift();
    const uint32_t perClock = packed ? 4 : 8;
    const uint32_t doubleScan = (crtc(0x09) & 0x80) ? 2 : 1;
    const uint32_t scansPerRow = (crtc(0x09) & 0x1F) + 1;
    const bool cgaRowScan = !(crtc(0x17) & 1), herculesRowScan = !(crtc(0x17) & 2);
    const uint32_t repeat = doubleScan * (cgaRowScan || herculesRowScan ? 1 : scansPerRow);
    const uint32_t lineCompare = pc.crtc().lineCompare();
    for (uint32_t y = 0; y < p.height; ++y) {
        uint32_t scan = y * repeat, base = (crtc(0x0C) << 8) | crtc(0x0D), pan = attribute(0x13) & 0x0F;
        if (scan > lineCompare) {
            scan -= lineCompare + 1;
            base = 0;
            if (attribute(0x10) & 0x20) pan = 0;
        }
        const uint32_t row = scan / doubleScan;
        const uint32_t rowScan = row % scansPerRow;
        const uint32_t shift = packed ? (pan >> 1) & 3 : pan & 7;
        for (uint32_t x = 0; x < p.width; ++x) {
            const uint32_t dot = x + shift;
            const uint32_t counter = base + row / scansPerRow * crtc(0x13) * 2 + dot / perClock;
            uint32_t a = counter;
            if (crtc(0x14) & 0x40) {
                a = counter * 4;
            } else if (!(crtc(0x17) & 0x40)) {
                a = counter * 2 + ((counter >> ((crtc(0x17) & 0x20) ? 15 : 13)) & 1);
            }
            if (cgaRowScan) a = (a & ~0x2000u) | (rowScan & 1) << 13;
            if (herculesRowScan) a = (a & ~0x4000u) | (rowScan & 2) << 13;
            a &= 0xFFFF;
            const uint32_t i = dot % perClock;
            uint8_t index;
            if (packed) {
                index = pc.vgaMemory().plane(i, a);
            } else {
                uint32_t v = 0;
                if (cga) {
                    v = (pc.vgaMemory().plane(i / 4, a) >> (6 - 2 * (i % 4))) & 3;
                } else {
                    for (unsigned plane = 0; plane < 4; ++plane) v |= ((pc.vgaMemory().plane(plane, a) >> (7 - i)) & 1u) << plane;
                }
                const uint32_t palette = attribute(static_cast<uint8_t>(v & attribute(0x12) & 0x0F));
                const uint32_t select = attribute(0x14);
                index = static_cast<uint8_t>(((attribute(0x10) & 0x80) ? ((select & 3) << 4) | (palette & 0x0F) : palette & 0x3F) |
                                             ((select & 0x0C) << 4));
            }
            if (pc.sequencer().screenOff()) index = 0;
            putReferenceColor(p, size_t{y} * p.width + x, pc.dac(), index);
        }
    }
}

// The whole picture, RGB24.
inline emulated::Picture referenceScanout(emulated::EmulatedPc& pc) {
    pc.bios().syncBankWindow();
    const emulated::DisplayState& d = pc.bios().display();
    emulated::Picture p;
    emulated::pictureSize(pc, p.width, p.height);
    p.rgb.assign(size_t{p.width} * p.height * 3, 0);
    switch (d.kind) {
        case emulated::DisplayKind::Vbe:
            scanReferenceGraphics(p, pc.memory().video.data(), pc.memory().video.size(), d.bytesPerLine,
                                  d.startY * d.bytesPerLine + d.startX, pc.crtc().lineCompare(), pc.dac());
            break;
        case emulated::DisplayKind::Graphics13h:
            if (emulated::isStandardMode13h(pc.crtc(), pc.sequencer(), pc.attribute())) {
                scanReferenceGraphics(p, pc.memory().conventional.data() + emulated::kGraphicsWindow, 0x10000, 320, 0,
                                      0x3FF, pc.dac());
                break;
            }
            scanReferenceVga(p, pc);
            break;
        case emulated::DisplayKind::BiosGraphics:
            scanReferenceVga(p, pc);
            break;
        case emulated::DisplayKind::Text:
            scanReferenceText(p, pc, pc.clock().retraceCount());
            break;
    }
    return p;
}

}  // namespace quorvan::testing
