/*
 * Puts teletype bytes into the text cells of conventional memory and keeps the keyboard ring.
 * Mode, screen size, cursor and the ring's head and tail live in the BIOS data area and are read
 * afresh on use, so a program's own changes there take effect. write() records the bytes, passes
 * them one by one to put(), then echoes them together.
 */
#include "platform/emulated/text_console.h"

#include <cstdio>
#include <cstring>

#include "base/little_endian.h"
#include "platform/emulated/keyboard_buffer.h"

namespace quorvan::emulated {

namespace {

// Rows the text screen may have (43 and 50 with the 8 x 8 font, up to 60
// in tweaked modes): the BIOS data area's count, kept inside 32 KB.
constexpr unsigned kMaxRows = 64;
constexpr uint8_t kBlankAttribute = 0x07;


}  // namespace

TextConsole::TextConsole(PhysicalMemory& memory, bool echoToStdout) : memory_(memory), echo_(echoToStdout) {
    // Equal head and tail mean an empty buffer. Both are offsets from the start of the BIOS data
    // area, which is why pushKey() stores at bda + tail.
    storeLe16(memory_.bda() + kBdaKeyboardHead, kBdaKeyboardBuffer);
    storeLe16(memory_.bda() + kBdaKeyboardTail, kBdaKeyboardBuffer);
}

void TextConsole::write(std::span<const uint8_t> bytes) {
    // Recorded before put() sees them, so output sent in a graphics mode is kept although the
    // screen ignores it.
    output_.insert(output_.end(), bytes.begin(), bytes.end());
    for (uint8_t byte : bytes) put(byte);
    if (echo_ && !bytes.empty()) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    }
}

unsigned TextConsole::rows() const {
    // The byte holds the row count less one: 24 means 25 rows. The result is at least 1, so
    // callers may subtract 1.
    unsigned rows = memory_.bda()[kBdaRows] + 1u;
    return rows > kMaxRows ? kMaxRows : rows;
}

void TextConsole::newLine(uint8_t* screen, unsigned columns, unsigned& row) {
    const unsigned rowCount = rows();
    if (++row < rowCount) return;
    row = rowCount - 1;
    unsigned lineBytes = columns * 2;
    // The ranges overlap, hence memmove. At 80 by 25, 3840 bytes move up by 160 and the last line
    // is blanked.
    std::memmove(screen, screen + lineBytes, lineBytes * (rowCount - 1));
    uint8_t* last = screen + lineBytes * (rowCount - 1);
    for (unsigned i = 0; i < lineBytes; i += 2) {
        last[i] = ' ';
        last[i + 1] = kBlankAttribute;
    }
}

// Teletype output as BIOS function 0Eh does it: BEL sounds, BS, CR and LF
// move the cursor, everything else is shown; the screen scrolls at the end.
// In graphics modes nothing reaches the text screen.
void TextConsole::put(uint8_t byte) {
    uint8_t* bda = memory_.bda();
    uint8_t mode = bda[kBdaVideoMode];
    if (mode > 3 && mode != 7) return;
    uint8_t* screen = memory_.conventional.data() + (mode == 7 ? kMonoTextBuffer : kColorTextBuffer);
    unsigned columns = loadLe16(bda + kBdaColumns);
    if (columns == 0 || columns > 80) columns = 80;
    unsigned column = bda[kBdaCursorPage0];
    unsigned row = bda[kBdaCursorPage0 + 1];
    // Programs can write any cursor byte, so it is brought back on screen before it becomes an
    // address.
    if (column >= columns) column = columns - 1;
    if (row >= rows()) row = rows() - 1;
    switch (byte) {
        case 0x07: break;
        case 0x08: if (column > 0) --column; break;
        case 0x0A: newLine(screen, columns, row); break;
        case 0x0D: column = 0; break;
        default:
            // Only the character byte changes and the cell keeps its attribute. At 80 columns, row
            // 1, column 2 is byte 164.
            screen[(row * columns + column) * 2] = byte;
            // The wrap comes with the last column, not with the next character, so filling the
            // bottom right cell scrolls at once.
            if (++column == columns) {
                column = 0;
                newLine(screen, columns, row);
            }
            break;
    }
    bda[kBdaCursorPage0] = static_cast<uint8_t>(column);
    bda[kBdaCursorPage0 + 1] = static_cast<uint8_t>(row);
}

void TextConsole::pressCtrlBreak() {
    memory_.bda()[kBdaBreakFlag] |= 0x80;
    pushKey(0x0000);
    if (handlerInstalled_) breakPending_ = true;
}

void TextConsole::pushKey(uint16_t word) {
    uint8_t* bda = memory_.bda();
    const KeyboardBuffer buffer = normalisedKeyboardBuffer(bda);
    uint16_t tail = loadLe16(bda + kBdaKeyboardTail);
    uint16_t next = buffer.next(tail);
    // One slot stays free, since a tail that caught up with the head would read as empty. A key
    // that finds the buffer full is dropped.
    if (next == loadLe16(bda + kBdaKeyboardHead)) return;  // buffer full
    storeLe16(bda + tail, word);
    storeLe16(bda + kBdaKeyboardTail, next);
}

void TextConsole::flushKeyboard() {
    uint8_t* bda = memory_.bda();
    storeLe16(bda + kBdaKeyboardHead, loadLe16(bda + kBdaKeyboardTail));
}

bool TextConsole::keyboardEmpty() const {
    const uint8_t* bda = memory_.conventional.data() + kBiosDataArea;
    return loadLe16(bda + kBdaKeyboardHead) == loadLe16(bda + kBdaKeyboardTail);
}

}  // namespace quorvan::emulated
