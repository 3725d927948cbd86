// Interrupt 10h's text functions, over the same screen and cursor as the
// console's teletype output.
#include <cstring>

#include "base/little_endian.h"
#include "platform/emulated/text_console.h"

namespace quorvan::emulated {

namespace {

// Picks one byte of a register: from EAX 0E41h, shift 8 gives AH, 0Eh, and shift 0 gives AL, 41h.
uint8_t byteOf(uint32_t reg, unsigned shift) { return static_cast<uint8_t>(reg >> shift); }

}  // namespace

// Null outside the text modes, with `columns` left untouched. The width follows the same rule as
// in put(), so both address the same cells.
uint8_t* TextConsole::textScreen(unsigned& columns) {
    const uint8_t* bda = memory_.bda();
    const uint8_t mode = bda[kBdaVideoMode];
    if (mode > 3 && mode != 7) return nullptr;
    columns = loadLe16(bda + kBdaColumns);
    if (columns == 0 || columns > 80) columns = 80;
    return memory_.conventional.data() + (mode == 7 ? kMonoTextBuffer : kColorTextBuffer);
}

// The corners are inclusive. Bottom and right are cut to the screen, and a window that is then
// empty or inverted does nothing.
void TextConsole::scroll(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines, bool up,
                         uint8_t attribute) {
    unsigned columns = 0;
    uint8_t* screen = textScreen(columns);
    if (!screen) return;
    const unsigned rowCount = rows();
    if (bottom >= rowCount) bottom = rowCount - 1;
    if (right >= columns) right = columns - 1;
    if (top > bottom || left > right) return;
    const unsigned height = bottom - top + 1;
    // With lines equal to the height the copy loop does not run and the fill loop blanks the whole
    // window.
    if (lines == 0 || lines > height) lines = height;
    const unsigned width = (right - left + 1) * 2;
    auto row = [&](unsigned r) { return screen + (r * columns + left) * 2; };
    // Rows are copied in the direction of the scroll, so that each is read before it is
    // overwritten. Rows 0 to 4 up by 2: rows 2, 3, 4 go to 0, 1, 2, then 4 and 3 are blanked.
    for (unsigned i = 0; i < height - lines; ++i) {
        const unsigned to = up ? top + i : bottom - i;
        const unsigned from = up ? to + lines : to - lines;
        std::memmove(row(to), row(from), width);
    }
    for (unsigned i = 0; i < lines; ++i) {
        uint8_t* cells = row(up ? bottom - i : top + i);
        for (unsigned c = 0; c < width; c += 2) {
            cells[c] = ' ';
            cells[c + 1] = attribute;
        }
    }
}

bool TextConsole::videoFunction(RealModeCallRegs& regs) {
    const uint32_t eax = regs.eax, ebx = regs.ebx, ecx = regs.ecx, edx = regs.edx;
    const uint8_t function = byteOf(eax, 8);
    unsigned columns = 0;
    uint8_t* screen = textScreen(columns);
    // Tested ahead of the switch, so in graphics modes even 0Eh is neither recorded nor echoed.
    if (!screen) return false;
    uint8_t* bda = memory_.bda();
    switch (function) {
        case 0x02:
            // Stored unchecked: put() clamps a position off the screen, and 09h and 0Ah draw
            // nothing there.
            bda[kBdaCursorPage0] = byteOf(edx, 0);
            bda[kBdaCursorPage0 + 1] = byteOf(edx, 8);
            return true;
        case 0x03:
            // Row 5, column 10 returns DX 050Ah; the upper halves of EDX and ECX are kept.
            regs.edx = (edx & 0xFFFF0000u) | uint32_t{bda[kBdaCursorPage0 + 1]} << 8 | bda[kBdaCursorPage0];
            regs.ecx = (ecx & 0xFFFF0000u) | loadLe16(bda + kBdaCursorType);
            return true;
        case 0x06:
        case 0x07:
            scroll(byteOf(ecx, 8), byteOf(ecx, 0), byteOf(edx, 8), byteOf(edx, 0), byteOf(eax, 0), function == 0x06,
                   byteOf(ebx, 8));
            return true;
        case 0x09:
        case 0x0A: {
            const unsigned rowCount = rows();
            unsigned row = bda[kBdaCursorPage0 + 1], column = bda[kBdaCursorPage0];
            if (row >= rowCount || column >= columns) return true;
            const unsigned first = row * columns + column;
            const unsigned count = ecx & 0xFFFF;
            // The run continues onto the following rows and stops at the end of the screen without
            // scrolling. At 80 by 25, 20 characters from row 24, column 70 fill just cells 1990 to
            // 1999.
            for (unsigned i = first; i < first + count && i < rowCount * columns; ++i) {
                screen[i * 2] = byteOf(eax, 0);
                if (function == 0x09) screen[i * 2 + 1] = byteOf(ebx, 0);
            }
            return true;
        }
        case 0x0E: {
            const uint8_t byte = byteOf(eax, 0);
            write({&byte, 1});
            return true;
        }
        default:
            return false;
    }
}

}  // namespace quorvan::emulated
