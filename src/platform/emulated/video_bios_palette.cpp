// Interrupt 10h AH=0Bh, the CGA's background and palette, and AH=10h, the
// VGA's palette functions: the attribute controller's palette registers,
// overscan and blink, colour pages, and the DAC's registers one at a time,
// in blocks, and summed to grey.
#include "platform/emulated/call_registers.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

namespace {

constexpr uint8_t kOverscan = 0x11;
constexpr uint8_t kModeControl = 0x10;
constexpr uint8_t kColorSelect = 0x14;

uint8_t ch(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.ecx >> 8); }
uint8_t cl(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.ecx); }
uint8_t dh(const RealModeCallRegs& r) { return static_cast<uint8_t>(r.edx >> 8); }
void setBl(RealModeCallRegs& r, uint8_t v) { r.ebx = (r.ebx & 0xFFFFFF00u) | v; }
void setCh(RealModeCallRegs& r, uint8_t v) { r.ecx = (r.ecx & 0xFFFF00FFu) | (uint32_t{v} << 8); }
void setCl(RealModeCallRegs& r, uint8_t v) { r.ecx = (r.ecx & 0xFFFFFF00u) | v; }
void setDh(RealModeCallRegs& r, uint8_t v) { r.edx = (r.edx & 0xFFFF00FFu) | (uint32_t{v} << 8); }

// The CGA's 4-bit colour as an attribute palette value: intensity to bit 4.
uint8_t cgaToPalette(uint8_t c) { return static_cast<uint8_t>((c & 0x07) | ((c & 0x08) << 1)); }

}  // namespace

// AH=0Bh. BH=0: background (graphics) or border (text) colour BL, bit 4 the
// intensity of the 4-colour modes' palette; BH=1: the 4-colour modes'
// palette BL (0 green, red, brown; 1 cyan, magenta, white).
void VideoBios::cgaPalette(RealModeCallRegs& regs) {
    uint8_t* bda = memory_.bda();
    uint8_t state = bda[kBdaCgaPalette];
    if (bh(regs) == 0) {
        state = static_cast<uint8_t>((state & 0xE0) | (bl(regs) & 0x1F));
        const uint8_t colour = cgaToPalette(bl(regs) & 0x0F);
        attribute_.setReg(kOverscan, colour);
        if (display_.kind != DisplayKind::Text) attribute_.setReg(0, colour);
    } else if (bh(regs) == 1) {
        state = static_cast<uint8_t>((state & ~0x20) | ((bl(regs) & 1) << 5));
    } else {
        return;
    }
    bda[kBdaCgaPalette] = state;
    if (display_.kind == DisplayKind::BiosGraphics && (display_.biosMode == 4 || display_.biosMode == 5)) {
        const uint8_t first = (state & 0x20) ? 3 : 2;
        for (uint8_t i = 1; i <= 3; ++i)
            attribute_.setReg(i, static_cast<uint8_t>((first + 2 * (i - 1)) | (state & 0x10)));
    }
}

void VideoBios::paletteFunctions(RealModeCallRegs& regs) {
    const uint8_t function = al(regs);
    switch (function) {
        case 0x00:  // palette register BL = BH
            if (bl(regs) < 0x10) attribute_.setReg(bl(regs), bh(regs) & 0x3F);
            break;
        case 0x01:  // overscan = BH
            attribute_.setReg(kOverscan, bh(regs));
            break;
        case 0x02:  // 16 palette registers and overscan from ES:DX
            if (const uint8_t* table = realModeAddress(regs.es, dx(regs), 17)) {
                for (uint8_t i = 0; i < 16; ++i) attribute_.setReg(i, table[i] & 0x3F);
                attribute_.setReg(kOverscan, table[16]);
            }
            break;
        case 0x03: {  // BL = 0: bright backgrounds, 1: blinking
            uint8_t mode = attribute_.reg(kModeControl);
            attribute_.setReg(kModeControl, static_cast<uint8_t>(bl(regs) ? mode | 0x08 : mode & ~0x08));
            break;
        }
        case 0x07:  // BH = palette register BL
            if (bl(regs) < 0x10) setBh(regs, attribute_.reg(bl(regs)));
            break;
        case 0x08:  // BH = overscan
            setBh(regs, attribute_.reg(kOverscan));
            break;
        case 0x09:  // 16 palette registers and overscan to ES:DX
            if (uint8_t* table = realModeAddress(regs.es, dx(regs), 17)) {
                for (uint8_t i = 0; i < 16; ++i) table[i] = attribute_.reg(i);
                table[16] = attribute_.reg(kOverscan);
            }
            break;
        case 0x10:  // DAC register BX = DH, CH, CL
            if (bx(regs) < 256)
                dac_.setEntry(static_cast<uint8_t>(bx(regs)),
                              {static_cast<uint8_t>(dh(regs) & 0x3F), static_cast<uint8_t>(ch(regs) & 0x3F),
                               static_cast<uint8_t>(cl(regs) & 0x3F)});
            break;
        case 0x12:  // CX DAC registers from BX, from ES:DX
        case 0x17: {  // ... to ES:DX
            const uint32_t first = bx(regs), count = cx(regs);
            if (first + count > 256) break;
            uint8_t* table = realModeAddress(regs.es, dx(regs), count * 3);
            if (!table) break;
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t index = static_cast<uint8_t>(first + i);
                if (function == 0x12) {
                    dac_.setEntry(index, {static_cast<uint8_t>(table[i * 3] & 0x3F),
                                          static_cast<uint8_t>(table[i * 3 + 1] & 0x3F),
                                          static_cast<uint8_t>(table[i * 3 + 2] & 0x3F)});
                } else {
                    const VgaDac::Color& c = dac_.entry(index);
                    table[i * 3] = c.red, table[i * 3 + 1] = c.green, table[i * 3 + 2] = c.blue;
                }
            }
            break;
        }
        case 0x13: {  // BL = 0: paging mode BH (0: 4 pages of 64, 1: 16 of 16); BL = 1: page BH
            uint8_t mode = attribute_.reg(kModeControl);
            if (bl(regs) == 0) {
                attribute_.setReg(kModeControl, static_cast<uint8_t>((mode & 0x7F) | ((bh(regs) & 1) << 7)));
            } else if (bl(regs) == 1) {
                const uint8_t page = (mode & 0x80) ? (bh(regs) & 0x0F) : static_cast<uint8_t>((bh(regs) & 0x03) << 2);
                attribute_.setReg(kColorSelect, page);
            }
            break;
        }
        case 0x15:  // DH, CH, CL = DAC register BX
            if (bx(regs) < 256) {
                const VgaDac::Color& c = dac_.entry(static_cast<uint8_t>(bx(regs)));
                setDh(regs, c.red);
                setCh(regs, c.green);
                setCl(regs, c.blue);
            }
            break;
        case 0x18:  // pixel mask = BL
            dac_.write_p3c6(bl(regs));
            break;
        case 0x19:  // BL = pixel mask
            setBl(regs, dac_.pixelMask());
            break;
        case 0x1A: {  // BL = paging mode, BH = page
            const uint8_t mode = attribute_.reg(kModeControl), select = attribute_.reg(kColorSelect);
            setBl(regs, static_cast<uint8_t>(mode >> 7));
            setBh(regs, (mode & 0x80) ? static_cast<uint8_t>(select & 0x0F) : static_cast<uint8_t>((select >> 2) & 0x03));
            break;
        }
        case 0x1B:  // CX DAC registers from BX to grey
            sumToGrey(bx(regs), cx(regs));
            break;
        default:
            break;
    }
}

void VideoBios::sumToGrey(uint32_t first, uint32_t count) {
    for (uint32_t i = 0; i < count && first + i < 256; ++i) {
        const uint8_t index = static_cast<uint8_t>(first + i);
        const VgaDac::Color& c = dac_.entry(index);
        const uint8_t grey = static_cast<uint8_t>((30u * c.red + 59u * c.green + 11u * c.blue + 50) / 100);
        dac_.setEntry(index, {grey, grey, grey});
    }
}

}  // namespace quorvan::emulated
