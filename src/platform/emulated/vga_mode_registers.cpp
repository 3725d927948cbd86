#include "platform/emulated/vga_mode_registers.h"

#include <span>

namespace quorvan::emulated {

namespace {

// One register of a mode that differs from the mode it is derived from.
enum class Unit : uint8_t { Misc, Sequencer, Crtc, Attribute, Graphics };
struct Change {
    Unit unit;
    uint8_t index;
    uint8_t value;
};
constexpr Change misc(uint8_t v) { return {Unit::Misc, 0, v}; }
constexpr Change seq(uint8_t i, uint8_t v) { return {Unit::Sequencer, i, v}; }
constexpr Change crtc(uint8_t i, uint8_t v) { return {Unit::Crtc, i, v}; }
constexpr Change attr(uint8_t i, uint8_t v) { return {Unit::Attribute, i, v}; }
constexpr Change gc(uint8_t i, uint8_t v) { return {Unit::Graphics, i, v}; }

using Palette = std::array<uint8_t, 16>;

constexpr VgaModeRegisters apply(VgaModeRegisters r, std::span<const Change> changes) {
    for (const Change& c : changes) {
        switch (c.unit) {
            case Unit::Misc: r.misc = c.value; break;
            case Unit::Sequencer: r.sequencer[c.index] = c.value; break;
            case Unit::Crtc: r.crtc[c.index] = c.value; break;
            case Unit::Attribute: r.attribute[c.index] = c.value; break;
            case Unit::Graphics: r.graphics[c.index] = c.value; break;
        }
    }
    return r;
}

// `from` with its attribute palette (registers 00h-0Fh) and `changes`.
template <size_t N>
constexpr VgaModeRegisters derive(const VgaModeRegisters& from, const Palette& palette, const Change (&changes)[N]) {
    VgaModeRegisters r = apply(from, changes);
    for (size_t i = 0; i < palette.size(); ++i) r.attribute[i] = palette[i];
    return r;
}

// Attribute palettes. The 16 text colours (brown at 14h); the EGA's low 8
// colours with their bright forms at 10h-17h; CGA's palette 1 (cyan,
// magenta, white) with the bright forms; CGA's one foreground colour; the
// monochrome modes' normal, bright and underlined greys; 256-colour pixels
// through unchanged.
constexpr Palette kTextPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr Palette kEgaLowPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kCgaFourColorPalette = {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07,
                                          0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
constexpr Palette kCgaTwoColorPalette = {0x00, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
                                         0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17};
constexpr Palette kMonoTextPalette = {0x00, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08,
                                      0x10, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18};
constexpr Palette kMonoGraphicsPalette = {0x00, 0x08, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00,
                                          0x00, 0x08, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00};
constexpr Palette kTwoColorPalette = {0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F,
                                      0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F};
constexpr Palette kIdentityPalette = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                      0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

// The base every mode is derived from: mode 0Eh, 640 x 200 in 16 colours,
// 80 character clocks a line, 200 lines double scanned to 400 at 70 Hz.
constexpr VgaModeRegisters kMode0Eh = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x06},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x9C,
     0x8E, 0x8F, 0x28, 0x00, 0x96, 0xB9, 0xE3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x01,
     0x00, 0x0F, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF}};

// 40 character clocks a line: the horizontal timing halved, the offset too.
#define QV_40_COLUMNS crtc(0x00, 0x2D), crtc(0x01, 0x27), crtc(0x02, 0x28), crtc(0x03, 0x90), crtc(0x04, 0x2B), \
                      crtc(0x13, 0x14)

// 320 x 200 in 16 colours: the dot clock halved.
constexpr VgaModeRegisters kMode0Dh = derive(kMode0Eh, kEgaLowPalette, {seq(0x01, 0x09), QV_40_COLUMNS});

// CGA's 640 x 200 x 2 at B8000h: one plane, the two banks of CGA memory
// through row scan bit 0, byte addressing.
constexpr VgaModeRegisters kMode06h =
    derive(kMode0Eh, kCgaTwoColorPalette,
           {seq(0x02, 0x01), crtc(0x09, 0xC1), crtc(0x17, 0xC2), attr(0x12, 0x01), gc(0x06, 0x0D), gc(0x07, 0x00)});

// CGA's 320 x 200 x 4 at B8000h: odd/even planes 0 and 1, 2-bit pixels.
constexpr VgaModeRegisters kMode04h =
    derive(kMode0Dh, kCgaFourColorPalette,
           {seq(0x02, 0x03), seq(0x04, 0x02), crtc(0x09, 0xC1), crtc(0x17, 0xA2), attr(0x12, 0x03), gc(0x05, 0x30),
            gc(0x06, 0x0F), gc(0x07, 0x00)});

// 320 x 200 x 256: chain-4, doubleword addressing, 8-bit colour.
constexpr VgaModeRegisters kMode13h =
    derive(kMode0Eh, kIdentityPalette,
           {seq(0x04, 0x0E), crtc(0x09, 0x41), crtc(0x14, 0x40), crtc(0x17, 0xA3), attr(0x10, 0x41), gc(0x05, 0x40)});

// 640 x 350: 350 lines, single scanned, at the negative vertical sync.
constexpr VgaModeRegisters kMode10h =
    derive(kMode0Eh, kTextPalette,
           {misc(0xA3), crtc(0x09, 0x40), crtc(0x10, 0x83), crtc(0x11, 0x85), crtc(0x12, 0x5D), crtc(0x14, 0x0F),
            crtc(0x15, 0x63), crtc(0x16, 0xBA)});

// 640 x 350 monochrome: planes 0 and 2 as video and intensity.
constexpr VgaModeRegisters kMode0Fh =
    derive(kMode10h, kMonoGraphicsPalette, {misc(0xA2), attr(0x10, 0x0B), attr(0x12, 0x05)});

// 640 x 480 at 60 Hz: 480 lines of the 525-line frame.
constexpr VgaModeRegisters kMode12h =
    derive(kMode0Eh, kTextPalette,
           {misc(0xE3), crtc(0x06, 0x0B), crtc(0x07, 0x3E), crtc(0x09, 0x40), crtc(0x10, 0xEA), crtc(0x11, 0x8C),
            crtc(0x12, 0xDF), crtc(0x15, 0xE7), crtc(0x16, 0x04)});

// 640 x 480 x 2: mode 12h with byte addressing wrapped as CGA's.
constexpr VgaModeRegisters kMode11h = derive(kMode12h, kTwoColorPalette, {crtc(0x17, 0xC3)});

// 80 x 25 colour text in 9-dot cells of 16 lines: odd/even planes 0 and 1
// at B8000h, the font in plane 2, the cursor in lines 13-14.
constexpr VgaModeRegisters kMode03h =
    derive(kMode0Eh, kTextPalette,
           {misc(0x67), seq(0x01, 0x00), seq(0x02, 0x03), seq(0x04, 0x02), crtc(0x04, 0x55), crtc(0x05, 0x81),
            crtc(0x09, 0x4F), crtc(0x0A, 0x0D), crtc(0x0B, 0x0E), crtc(0x14, 0x1F), crtc(0x17, 0xA3),
            attr(0x10, 0x0C), attr(0x13, 0x08), gc(0x05, 0x10), gc(0x06, 0x0E), gc(0x07, 0x00)});

// 40 x 25 colour text.
constexpr VgaModeRegisters kMode01h =
    derive(kMode03h, kTextPalette, {seq(0x01, 0x08), QV_40_COLUMNS, crtc(0x05, 0xA0)});

// 80 x 25 monochrome text at B0000h with the 3Bxh CRT controller.
constexpr VgaModeRegisters kMode07h =
    derive(kMode03h, kMonoTextPalette, {misc(0x66), crtc(0x14, 0x0F), attr(0x10, 0x0E), gc(0x06, 0x0A)});

// VBE 102h, 800 x 600 in 16 colours: mode 12h's planes with 100 character
// clocks of 132 and 600 lines of 628 (display end 257h, total 272h,
// retrace 259h-25Dh, blanking from 258h), at positive syncs.
constexpr VgaModeRegisters kMode6Ah =
    derive(kMode12h, kTextPalette,
           {misc(0x2F), crtc(0x00, 0x7F), crtc(0x01, 0x63), crtc(0x02, 0x64), crtc(0x03, 0x9E), crtc(0x04, 0x69),
            crtc(0x05, 0x99), crtc(0x06, 0x72), crtc(0x07, 0xF0), crtc(0x09, 0x60), crtc(0x10, 0x59),
            crtc(0x11, 0x8D), crtc(0x12, 0x57), crtc(0x13, 0x32), crtc(0x15, 0x58), crtc(0x16, 0x73)});

#undef QV_40_COLUMNS

struct Row {
    uint8_t mode;
    const VgaModeRegisters& registers;
};

// 00h and 01h, 02h and 03h, 04h and 05h differ only in the colour burst of
// a CGA monitor, which a VGA does not have.
constexpr Row kRows[] = {
    {0x00, kMode01h}, {0x01, kMode01h}, {0x02, kMode03h}, {0x03, kMode03h}, {0x04, kMode04h},
    {0x05, kMode04h}, {0x06, kMode06h}, {0x07, kMode07h}, {0x0D, kMode0Dh}, {0x0E, kMode0Eh},
    {0x0F, kMode0Fh}, {0x10, kMode10h}, {0x11, kMode11h}, {0x12, kMode12h}, {0x13, kMode13h},
    {0x6A, kMode6Ah},
};

}  // namespace

const VgaModeRegisters* vgaModeRegisters(uint8_t mode) {
    for (const Row& row : kRows) {
        if (row.mode == mode) return &row.registers;
    }
    return nullptr;
}

}  // namespace quorvan::emulated
