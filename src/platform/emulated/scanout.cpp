#include "platform/emulated/scanout.h"

#include "platform/emulated/emulated_pc.h"

namespace quorvan::emulated {

// 8 x 16 glyphs of the text modes, one byte per row, leftmost pixel in bit 7.
extern const uint8_t kTextModeFont[256][16];

namespace {

void putColor(Picture& p, size_t pixel, const VgaDac& dac, uint8_t index) {
    const VgaDac::Color& c = dac.entry(static_cast<uint8_t>(index & dac.pixelMask()));
    p.rgb[pixel * 3 + 0] = VgaDac::to8Bit(c.red);
    p.rgb[pixel * 3 + 1] = VgaDac::to8Bit(c.green);
    p.rgb[pixel * 3 + 2] = VgaDac::to8Bit(c.blue);
}

void scanGraphics(Picture& p, const uint8_t* memory, size_t memorySize, uint32_t stride, uint32_t start,
                  uint16_t lineCompare, const VgaDac& dac) {
    for (uint32_t y = 0; y < p.height; ++y) {
        // Below the split the picture continues from the start of memory.
        uint64_t line = y <= lineCompare ? uint64_t{start} + uint64_t{y} * stride
                                         : uint64_t{y - lineCompare - 1} * stride;
        for (uint32_t x = 0; x < p.width; ++x) {
            uint64_t offset = line + x;
            uint8_t index = offset < memorySize ? memory[offset] : 0;
            putColor(p, size_t{y} * p.width + x, dac, index);
        }
    }
}

void scanText(Picture& p, EmulatedPc& pc, const DisplayState& d) {
    const uint8_t* screen = pc.memory().conventional.data() + (d.biosMode == 7 ? kMonoTextBuffer : kColorTextBuffer);
    unsigned cellWidth = p.width / d.textColumns;
    unsigned cellHeight = p.height / d.textRows;
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            unsigned row = y / cellHeight, column = x / cellWidth;
            const uint8_t* cell = screen + (row * d.textColumns + column) * 2;
            unsigned glyphRow = (y % cellHeight) * 16 / cellHeight;
            unsigned glyphColumn = (x % cellWidth) * 8 / cellWidth;
            bool ink = (kTextModeFont[cell[0]][glyphRow] & (0x80 >> glyphColumn)) != 0;
            // Attribute: foreground in bits 0-3, background in bits 4-6.
            uint8_t color = ink ? (cell[1] & 0x0F) : ((cell[1] >> 4) & 0x07);
            putColor(p, size_t{y} * p.width + x, pc.dac(), color);
        }
    }
}

}  // namespace

Picture scanout(EmulatedPc& pc) {
    const DisplayState& d = pc.bios().display();
    Picture p;
    p.width = d.width;
    p.height = d.height;
    p.rgb.assign(size_t{p.width} * p.height * 3, 0);
    switch (d.kind) {
        case DisplayKind::Vbe:
            scanGraphics(p, pc.memory().video.data(), pc.memory().video.size(), d.bytesPerLine,
                         d.startY * d.bytesPerLine + d.startX, pc.crtc().lineCompare(), pc.dac());
            break;
        case DisplayKind::Graphics13h:
            scanGraphics(p, pc.memory().conventional.data() + kGraphicsWindow, 0x10000, 320, 0, 0x3FF, pc.dac());
            break;
        case DisplayKind::Text:
            scanText(p, pc, d);
            break;
    }
    return p;
}

}  // namespace quorvan::emulated
