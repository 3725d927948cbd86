/*
 * Holds the table of standard BIOS modes and finds modes by number, in it and in the header's VBE
 * table. Each lookup walks its table from the start and returns a pointer to the matching row, or
 * null when there is none. Both tables are constants with static storage, so the pointers and the
 * span stay valid for the whole run and nobody frees them.
 */
#include "platform/emulated/vbe_mode_table.h"

#include "platform/emulated/physical_memory.h"

namespace quorvan::emulated {

namespace {

// Page sizes as a VGA BIOS computes them: text 2 bytes a cell in 2 KB steps,
// CGA modes 16 KB, the others one plane (width * height / 8) in 8 KB steps.
constexpr BiosModeSpec kBiosModes[] = {
    {0x00, DisplayKind::Text, 360, 400, 40, 25, 16, 0x0800, kColorTextBuffer, 0x2C, 0x30},
    {0x01, DisplayKind::Text, 360, 400, 40, 25, 16, 0x0800, kColorTextBuffer, 0x28, 0x30},
    {0x02, DisplayKind::Text, 720, 400, 80, 25, 16, 0x1000, kColorTextBuffer, 0x2D, 0x30},
    {0x03, DisplayKind::Text, 720, 400, 80, 25, 16, 0x1000, kColorTextBuffer, 0x29, 0x30},
    {0x04, DisplayKind::BiosGraphics, 320, 200, 40, 25, 8, 0x4000, kColorTextBuffer, 0x2A, 0x30},
    {0x05, DisplayKind::BiosGraphics, 320, 200, 40, 25, 8, 0x4000, kColorTextBuffer, 0x2E, 0x30},
    {0x06, DisplayKind::BiosGraphics, 640, 200, 80, 25, 8, 0x4000, kColorTextBuffer, 0x1E, 0x3F},
    {0x07, DisplayKind::Text, 720, 400, 80, 25, 16, 0x1000, kMonoTextBuffer, 0x29, 0x30},
    {0x0D, DisplayKind::BiosGraphics, 320, 200, 40, 25, 8, 0x2000, kGraphicsWindow, 0, 0},
    {0x0E, DisplayKind::BiosGraphics, 640, 200, 80, 25, 8, 0x4000, kGraphicsWindow, 0, 0},
    {0x0F, DisplayKind::BiosGraphics, 640, 350, 80, 25, 14, 0x8000, kGraphicsWindow, 0, 0},
    {0x10, DisplayKind::BiosGraphics, 640, 350, 80, 25, 14, 0x8000, kGraphicsWindow, 0, 0},
    {0x11, DisplayKind::BiosGraphics, 640, 480, 80, 30, 16, 0xA000, kGraphicsWindow, 0, 0},
    {0x12, DisplayKind::BiosGraphics, 640, 480, 80, 30, 16, 0xA000, kGraphicsWindow, 0, 0},
    {0x13, DisplayKind::Graphics13h, 320, 200, 40, 25, 8, 0x2000, kGraphicsWindow, 0, 0},
};

}  // namespace

// The whole value must match, so a caller strips the flag bits first: 4101h finds nothing, 4101h &
// 1FFh = 101h finds 640 x 480.
const VbeModeSpec* findVbeMode(uint16_t number) {
    for (const VbeModeSpec& mode : kVbeModes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

std::span<const BiosModeSpec> biosModes() { return kBiosModes; }

// Null for 08h-0Ch and above 13h; a number with bit 7 still set, such as 83h, does not find mode
// 03h.
const BiosModeSpec* findBiosMode(uint8_t mode) {
    for (const BiosModeSpec& spec : kBiosModes) {
        if (spec.mode == mode) return &spec;
    }
    return nullptr;
}

}  // namespace quorvan::emulated
