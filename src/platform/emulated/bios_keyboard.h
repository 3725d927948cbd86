// The BIOS keyboard: what the interrupt 9 handler does with each scan code
// (shift and lock state in the BIOS data area, key words into the type-ahead
// buffer, Ctrl-Break), and interrupt 16h, which programs read keys through.
// US layout, enhanced (101/102-key) keyboard.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/emulated/input_events.h"
#include "platform/emulated/keyboard_buffer.h"
#include "platform/emulated/physical_memory.h"
#include "platform/emulated/text_console.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

// BIOS data area keyboard bytes (segment 0040h).
inline constexpr uint16_t kBdaShiftFlags = 0x17;     // 1: lock states, shifts held
inline constexpr uint16_t kBdaShiftFlags2 = 0x18;    // 2: left keys and locks held
inline constexpr uint16_t kBdaAltKeypad = 0x19;      // Alt + keypad digits so far
inline constexpr uint16_t kBdaKeyboardFlags3 = 0x96; // 3: right keys held, enhanced keyboard
inline constexpr uint16_t kBdaKeyboardLeds = 0x97;

// Bits of shift flags byte 1 (17h), as interrupt 16h 02h returns them.
inline constexpr uint8_t kRightShift = 0x01;
inline constexpr uint8_t kLeftShift = 0x02;
inline constexpr uint8_t kCtrlHeld = 0x04;
inline constexpr uint8_t kAltHeld = 0x08;
inline constexpr uint8_t kScrollLock = 0x10;
inline constexpr uint8_t kNumLock = 0x20;
inline constexpr uint8_t kCapsLock = 0x40;
inline constexpr uint8_t kInsertOn = 0x80;

class BiosKeyboard {
public:
    // Waits for host input; false when none can ever come.
    using WaitForInput = std::function<bool()>;

    // Power-on: empty buffer, Num Lock on (as most BIOSes leave it), an
    // enhanced keyboard.
    BiosKeyboard(PhysicalMemory& memory, TextConsole& console);

    // Interrupt 9: one key pressed or released.
    void keyEvent(const KeyEvent& event);

    // Interrupt 16h:
    //   00h/10h  wait for a key and take it: AX = scan code and character;
    //            when the buffer is empty `waitForInput` runs until a key
    //            comes, and AX = 0000h at once when it returns false;
    //   01h/11h  look at the next key: ZF (flags bit 6) clear and AX = the key,
    //            or ZF set and AX = 0000h when there is none;
    //   02h      AL = shift flags (17h); 12h also AH = extended shift flags;
    //   05h      put CX into the buffer: AL = 00h, or 01h when it is full.
    // 00h/01h are the functions of the original keyboard: they drop the keys
    // it did not have (F11, F12, most Alt and Ctrl combinations of the grey
    // keys) and give the grey keys without their E0h marker; 10h/11h give
    // everything. Any other function leaves the registers unchanged.
    void interrupt16(RealModeCallRegs& regs, const WaitForInput& waitForInput);

private:
    void press(uint16_t scanCode);
    void release(uint16_t scanCode);
    bool modifier(uint16_t scanCode, bool pressed);
    bool lockKey(uint16_t scanCode, bool pressed);
    uint16_t keyWord(uint16_t scanCode);
    uint16_t keypadWord(uint8_t scan, uint8_t flags);
    uint16_t greyKeyWord(uint8_t scan, uint8_t flags);
    void ctrlBreak();
    bool takeKey(bool enhanced, uint16_t& key);
    bool peekKey(bool enhanced, uint16_t& key);

    PhysicalMemory& memory_;
    TextConsole& console_;
};

}  // namespace quorvan::emulated
