// Text console: teletype output into the text screen at the BIOS cursor,
// echoed to the process's standard output; the keyboard buffer of the BIOS
// data area; Ctrl-Break.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/emulated/physical_memory.h"

namespace quorvan::emulated {

class TextConsole {
public:
    TextConsole(PhysicalMemory& memory, bool echoToStdout);

    void write(std::span<const uint8_t> bytes);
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
    void put(uint8_t byte);
    void newLine(uint8_t* screen, unsigned columns, unsigned& row);

    PhysicalMemory& memory_;
    bool echo_;
    bool handlerInstalled_ = false;
    bool breakPending_ = false;
    std::vector<uint8_t> output_;
};

}  // namespace quorvan::emulated
