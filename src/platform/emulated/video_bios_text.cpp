// The text side of the video BIOS: the ROM fonts in the video ROM and in
// plane 2, interrupt 10h AH=11h (character generator) and AH=01h (cursor
// shape), and the CRT controller's cursor address that follows the BIOS
// cursor.
#include <cstring>

#include "platform/emulated/rom_fonts.h"
#include "platform/emulated/vbe_registers.h"
#include "platform/emulated/vga_text_raster.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

namespace {

constexpr uint16_t kRomSegment = kVideoRom >> 4;

struct RomFont {
    const uint8_t* glyphs;
    uint8_t height;
    uint16_t offset;  // in the video ROM
};
constexpr RomFont kRomFonts[] = {
    {kRomFont8x14, 14, kRomFont8x14Offset},
    {kRomFont8x8, 8, kRomFont8x8Offset},
    {kRomFont8x16, 16, kRomFont8x16Offset},
};

const RomFont* romFont(uint8_t height) {
    for (const RomFont& f : kRomFonts) {
        if (f.height == height) return &f;
    }
    return nullptr;
}

}  // namespace

void VideoBios::writeRomFonts() {
    uint8_t* rom = memory_.conventional.data() + kVideoRom;
    for (const RomFont& f : kRomFonts) std::memcpy(rom + f.offset, f.glyphs, size_t{256} * f.height);
    // The 9-dot fix-up tables: empty (a character number of 0 ends them),
    // the 8-dot glyphs serve 9-dot cells as they are.
    rom[kRomNineDotFixups] = 0;
}

void VideoBios::loadFont(const uint8_t* glyphs, uint8_t height, unsigned first, unsigned count, uint8_t block) {
    const uint32_t base = VgaTextRaster::fontOffset(block);
    for (unsigned i = 0; i < count && first + i < 256; ++i) {
        for (unsigned row = 0; row < height && row < 32; ++row) {
            vga_.memory.setPlane(2, base + (first + i) * 32 + row, glyphs[size_t{i} * height + row]);
        }
    }
}

void VideoBios::loadTextModeFont() {
    const RomFont& f = *romFont(16);
    loadFont(f.glyphs, f.height, 0, 256, 0);
}

// What AL=10h-14h add to a font load in a text mode: character rows of the
// font's height, as many as the displayed scan lines hold whole, and a
// cursor on the cell's last lines. The displayed scan lines stay as they
// are (with 14-line rows, 400 lines show 28 rows and half of the 29th).
void VideoBios::fitTextRows(uint8_t height) {
    if (height == 0 || height > 32) return;
    VgaCrtc::State s = crtc_.state();
    auto& r = s.regs;
    const uint32_t displayed = (r[0x12] | ((r[0x07] & 0x02u) << 7) | ((r[0x07] & 0x40u) << 3)) + 1;
    const uint32_t doubleScan = (r[0x09] & 0x80) ? 2 : 1;
    const uint32_t rows = displayed / doubleScan / height;
    if (rows == 0) return;
    r[0x09] = static_cast<uint8_t>((r[0x09] & 0xE0) | (height - 1));
    const uint8_t cursorEnd = static_cast<uint8_t>(height > 8 ? height - 2 : height - 1);
    const uint8_t cursorStart = static_cast<uint8_t>(cursorEnd - 1);
    r[0x0A] = static_cast<uint8_t>((r[0x0A] & 0xC0) | cursorStart);
    r[0x0B] = static_cast<uint8_t>((r[0x0B] & 0xE0) | cursorEnd);
    crtc_.restore(s);

    uint8_t* bda = memory_.bda();
    const uint32_t columns = loadLe16(bda + kBdaColumns);
    const uint32_t page = (rows * columns * 2 + 0xFF) & ~0xFFu;
    bda[kBdaRows] = static_cast<uint8_t>(rows - 1);
    storeLe16(bda + kBdaCharHeight, height);
    storeLe16(bda + kBdaPageSize, static_cast<uint16_t>(page));
    storeLe16(bda + kBdaCursorType, static_cast<uint16_t>(cursorStart << 8 | cursorEnd));
    display_.textRows = static_cast<uint16_t>(rows);
}

// AH=11h: AL 00h/10h user font at ES:BP (CX characters from DX, BH bytes
// each, block BL), 01h/11h the 8 x 14 ROM font, 02h/12h 8 x 8, 04h/14h
// 8 x 16 (block BL); the 1xh forms also fit the rows to the font. 03h: BL
// is the character map select. 30h: ES:BP the font BH names (0 the int
// 1Fh vector, 1 the int 43h vector, 2 8 x 14, 3 8 x 8, 4 its upper half, 5
// and 7 the 9-dot fix-ups, 6 8 x 16), CX the character height, DL the rows
// - 1.
void VideoBios::characterGenerator(RealModeCallRegs& regs) {
    const uint8_t function = al(regs);
    uint8_t* bda = memory_.bda();
    if (function == 0x30) {
        uint16_t segment = kRomSegment, offset = 0;
        switch (bh(regs)) {
            case 0x00:
            case 0x01: {
                const uint32_t vector = bh(regs) == 0 ? 0x1F : 0x43;
                const uint8_t* v = memory_.conventional.data() + vector * 4;
                offset = loadLe16(v);
                segment = loadLe16(v + 2);
                break;
            }
            case 0x02: offset = kRomFont8x14Offset; break;
            case 0x03: offset = kRomFont8x8Offset; break;
            case 0x04: offset = kRomFont8x8Offset + 128 * 8; break;
            case 0x06: offset = kRomFont8x16Offset; break;
            case 0x05:
            case 0x07: offset = kRomNineDotFixups; break;
            default: return;
        }
        regs.es = segment;
        regs.ebp = (regs.ebp & 0xFFFF0000u) | offset;
        setCx(regs, loadLe16(bda + kBdaCharHeight));
        regs.edx = (regs.edx & 0xFFFFFF00u) | bda[kBdaRows];
        return;
    }
    if (function == 0x03) {
        vga_.sequencer.write_p3c4(0x03);
        vga_.sequencer.write_p3c5(bl(regs));
        return;
    }
    const uint8_t block = bl(regs) & 0x07;
    uint8_t height = 0;
    switch (function & 0x0F) {
        case 0x00: {
            height = bh(regs);
            const uint32_t count = cx(regs);
            const uint32_t first = dx(regs);
            // The table is read only inside conventional memory.
            const uint32_t linear = (uint32_t{regs.es} << 4) + (regs.ebp & 0xFFFF);
            const uint64_t bytes = uint64_t{count} * height;
            if (height == 0 || linear + bytes > kConventionalSize) return;
            loadFont(memory_.conventional.data() + linear, height, first, count, block);
            break;
        }
        case 0x01:
        case 0x02:
        case 0x04: {
            const RomFont& f = *romFont((function & 0x0F) == 0x01 ? 14 : (function & 0x0F) == 0x02 ? 8 : 16);
            height = f.height;
            loadFont(f.glyphs, f.height, 0, 256, block);
            break;
        }
        default:
            return;
    }
    if ((function & 0xF0) == 0x10 && display_.kind == DisplayKind::Text && block == 0) fitTextRows(height);
}

// AH=01h: cursor lines CH (start; bits 5-6 = 01b hide it) to CL (end), kept
// in the BIOS data area as given. Unless the data area's video control
// byte disables it, the values of an 8-line CGA cell are moved to the
// cell's real height, as the VGA BIOS does.
void VideoBios::cursorShape(RealModeCallRegs& regs) {
    uint8_t* bda = memory_.bda();
    uint8_t first = static_cast<uint8_t>(cx(regs) >> 8);
    uint8_t last = static_cast<uint8_t>(cx(regs));
    storeLe16(bda + kBdaCursorType, cx(regs));
    if ((first & 0x60) == 0x20) {
        first = 0x20;  // hidden
        last = 0x00;
    } else if (!(bda[kBdaVideoControl] & 0x01) && display_.kind == DisplayKind::Text && !(first & 0xE0) &&
               !(last & 0xE0)) {
        const uint8_t bottom = static_cast<uint8_t>(loadLe16(bda + kBdaCharHeight) - 1);
        if (last < first) {
            if (last != 0) {
                first = last;
                last = bottom;
            }
        } else if ((first | last) >= bottom || last != bottom - 1 || first != bottom) {
            if (last > 3) {
                if (first + 2 < last) {
                    if (first > 2) first = static_cast<uint8_t>((bottom + 1) / 2);
                    last = bottom;
                } else {
                    first = static_cast<uint8_t>(first - last + bottom);
                    last = bottom;
                    if (bottom > 0x0C) {
                        --first;
                        --last;
                    }
                }
            }
        }
    }
    VgaCrtc::State s = crtc_.state();
    s.regs[0x0A] = static_cast<uint8_t>((s.regs[0x0A] & 0xC0) | (first & 0x3F));
    s.regs[0x0B] = static_cast<uint8_t>((s.regs[0x0B] & 0xE0) | (last & 0x1F));
    crtc_.restore(s);
}

// The CRT controller's cursor address for the BIOS cursor of the active
// page: the page's start in characters plus row and column.
void VideoBios::placeCursor() {
    if (display_.kind != DisplayKind::Text) return;
    const uint8_t* bda = memory_.bda();
    const uint8_t page = bda[kBdaActivePage] & 7;
    const uint32_t columns = loadLe16(bda + kBdaColumns);
    const uint32_t column = bda[kBdaCursorPage0 + page * 2];
    const uint32_t row = bda[kBdaCursorPage0 + page * 2 + 1];
    const uint32_t at = loadLe16(bda + kBdaPageStart) / 2 + row * columns + column;
    VgaCrtc::State s = crtc_.state();
    s.regs[0x0E] = static_cast<uint8_t>(at >> 8);
    s.regs[0x0F] = static_cast<uint8_t>(at);
    crtc_.restore(s);
}

}  // namespace quorvan::emulated
