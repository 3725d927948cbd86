// Text console: teletype output into the text screen at the BIOS cursor,
// echoed to the process's standard output; the keyboard buffer of the BIOS
// data area; Ctrl-Break.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/emulated/physical_memory.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

class TextConsole {
public:
    TextConsole(PhysicalMemory& memory, bool echoToStdout);

    void write(std::span<const uint8_t> bytes);

    // Interrupt 10h's text functions on page 0 of a text mode
    // (text_console_bios.cpp): 02h set the cursor (DH row, DL column), 03h
    // read it (DX, and CX the cursor type), 06h/07h scroll the window CH,CL
    // to DH,DL up/down by AL lines (0: clear it), filling with attribute BH,
    // 09h/0Ah the character AL CX times at the cursor (09h with attribute
    // BL), the cursor not moving, 0Eh teletype (as write(), so echoed too).
    // False, nothing done, for other functions and in graphics modes.
    bool videoFunction(RealModeCallRegs& regs);
    // Every byte written since power-on.
    const std::vector<uint8_t>& output() const { return output_; }

    void installBreakHandler() { handlerInstalled_ = true; }
    // The keystroke: sets the BIOS break flag, leaves a 0000h word in the
    // keyboard buffer and, once the handler is installed, a pending break.
    void pressCtrlBreak();
    bool breakPending() const { return breakPending_; }
    void clearBreak() { breakPending_ = false; }

    void pushKey(uint16_t word);
    void flushKeyboard();
    bool keyboardEmpty() const;

private:
    uint8_t* textScreen(unsigned& columns);
    // The rows of the text screen, as the BIOS data area gives them.
    unsigned rows() const;
    void scroll(unsigned top, unsigned left, unsigned bottom, unsigned right, unsigned lines, bool up,
                uint8_t attribute);
    void put(uint8_t byte);
    void newLine(uint8_t* screen, unsigned columns, unsigned& row);

    PhysicalMemory& memory_;
    bool echo_;
    bool handlerInstalled_ = false;
    bool breakPending_ = false;
    std::vector<uint8_t> output_;
};

}  // namespace quorvan::emulated
