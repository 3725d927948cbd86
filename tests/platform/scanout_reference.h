// The monitor picture computed the straightforward way, pixel by pixel: for
// every pixel its memory offset, a bounds test and the DAC entry that the
// pixel mask selects. The scan-out must give exactly these pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"

namespace quorvan::emulated {
// Indexed by character code, then by glyph row; scanReferenceText takes bit 7 of a row byte as its
// leftmost pixel.
extern const uint8_t kTextModeFont[256][16];
}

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

inline void scanReferenceText(emulated::Picture& p, emulated::EmulatedPc& pc, const emulated::DisplayState& d) {
    const uint8_t* screen =
        pc.memory().conventional.data() + (d.biosMode == 7 ? emulated::kMonoTextBuffer : emulated::kColorTextBuffer);
    unsigned cellWidth = p.width / d.textColumns;
    unsigned cellHeight = p.height / d.textRows;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            unsigned row = y / cellHeight, column = x / cellWidth;
            const uint8_t* cell = screen + (row * d.textColumns + column) * 2;
            unsigned glyphRow = (y % cellHeight) * 16 / cellHeight;
            unsigned glyphColumn = (x % cellWidth) * 8 / cellWidth;
            bool ink = (emulated::kTextModeFont[cell[0]][glyphRow] & (0x80 >> glyphColumn)) != 0;
            // Attribute: foreground in bits 0-3, background in bits 4-6.
            uint8_t color = ink ? (cell[1] & 0x0F) : ((cell[1] >> 4) & 0x07);
            putReferenceColor(p, size_t{y} * p.width + x, pc.dac(), color);
        }
    }
}

// The whole picture, RGB24.
inline emulated::Picture referenceScanout(emulated::EmulatedPc& pc) {
    // Has to come before the memory reads below, which take video memory as the sync leaves it.
    pc.bios().syncBankWindow();
    const emulated::DisplayState& d = pc.bios().display();
    emulated::Picture p;
    p.width = d.width;
    p.height = d.height;
    p.rgb.assign(size_t{p.width} * p.height * 3, 0);
    switch (d.kind) {
        case emulated::DisplayKind::Vbe:
            // One byte is one pixel here, so startX adds directly to the offset: start (8, 2) with
            // 640 bytes per line begins at 1288.
            scanReferenceGraphics(p, pc.memory().video.data(), pc.memory().video.size(), d.bytesPerLine,
                                  d.startY * d.bytesPerLine + d.startX, pc.crtc().lineCompare(), pc.dac());
            break;
        case emulated::DisplayKind::Graphics13h:
            scanReferenceGraphics(p, pc.memory().conventional.data() + emulated::kGraphicsWindow, 0x10000, 320, 0,
                                  0x3FF, pc.dac());
            break;
        case emulated::DisplayKind::BiosGraphics:
            // CGA and planar modes show index 0.
            scanReferenceGraphics(p, nullptr, 0, 0, 0, 0x3FF, pc.dac());
            break;
        case emulated::DisplayKind::Text:
            scanReferenceText(p, pc, d);
            break;
    }
    return p;
}

}  // namespace quorvan::testing
