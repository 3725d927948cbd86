#include "platform/emulated/bios_keyboard.h"

#include "base/little_endian.h"
#include "platform/emulated/call_registers.h"

namespace quorvan::emulated {

namespace {

// Key words of scan code set 1, US layout: scan code in the high byte,
// character in the low byte. A low byte of F0h marks a combination that
// only the enhanced keyboard has: function 10h gives it with 00h, function
// 00h drops it. 0 means the combination gives nothing.
struct KeyWords {
    uint16_t normal, shift, ctrl, alt;
};

constexpr KeyWords kKeyWords[0x59] = {
    {0, 0, 0, 0},
    {0x011B, 0x011B, 0x011B, 0x01F0},  // 01 Esc
    {0x0231, 0x0221, 0, 0x7800},       // 02 1 !
    {0x0332, 0x0340, 0x0300, 0x7900},  // 03 2 @
    {0x0433, 0x0423, 0, 0x7A00},       // 04 3 #
    {0x0534, 0x0524, 0, 0x7B00},       // 05 4 $
    {0x0635, 0x0625, 0, 0x7C00},       // 06 5 %
    {0x0736, 0x075E, 0x071E, 0x7D00},  // 07 6 ^
    {0x0837, 0x0826, 0, 0x7E00},       // 08 7 &
    {0x0938, 0x092A, 0, 0x7F00},       // 09 8 *
    {0x0A39, 0x0A28, 0, 0x8000},       // 0A 9 (
    {0x0B30, 0x0B29, 0, 0x8100},       // 0B 0 )
    {0x0C2D, 0x0C5F, 0x0C1F, 0x8200},  // 0C - _
    {0x0D3D, 0x0D2B, 0, 0x8300},       // 0D = +
    {0x0E08, 0x0E08, 0x0E7F, 0x0EF0},  // 0E Backspace
    {0x0F09, 0x0F00, 0x9400, 0xA500},  // 0F Tab
    {0x1071, 0x1051, 0x1011, 0x1000},  // 10 Q
    {0x1177, 0x1157, 0x1117, 0x1100},  // 11 W
    {0x1265, 0x1245, 0x1205, 0x1200},  // 12 E
    {0x1372, 0x1352, 0x1312, 0x1300},  // 13 R
    {0x1474, 0x1454, 0x1414, 0x1400},  // 14 T
    {0x1579, 0x1559, 0x1519, 0x1500},  // 15 Y
    {0x1675, 0x1655, 0x1615, 0x1600},  // 16 U
    {0x1769, 0x1749, 0x1709, 0x1700},  // 17 I
    {0x186F, 0x184F, 0x180F, 0x1800},  // 18 O
    {0x1970, 0x1950, 0x1910, 0x1900},  // 19 P
    {0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},  // 1A [ {
    {0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},  // 1B ] }
    {0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},  // 1C Enter
    {0, 0, 0, 0},                      // 1D left Ctrl
    {0x1E61, 0x1E41, 0x1E01, 0x1E00},  // 1E A
    {0x1F73, 0x1F53, 0x1F13, 0x1F00},  // 1F S
    {0x2064, 0x2044, 0x2004, 0x2000},  // 20 D
    {0x2166, 0x2146, 0x2106, 0x2100},  // 21 F
    {0x2267, 0x2247, 0x2207, 0x2200},  // 22 G
    {0x2368, 0x2348, 0x2308, 0x2300},  // 23 H
    {0x246A, 0x244A, 0x240A, 0x2400},  // 24 J
    {0x256B, 0x254B, 0x250B, 0x2500},  // 25 K
    {0x266C, 0x264C, 0x260C, 0x2600},  // 26 L
    {0x273B, 0x273A, 0, 0x27F0},       // 27 ; :
    {0x2827, 0x2822, 0, 0x28F0},       // 28 ' "
    {0x2960, 0x297E, 0, 0x29F0},       // 29 ` ~
    {0, 0, 0, 0},                      // 2A left Shift
    {0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},  // 2B \ |
    {0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},  // 2C Z
    {0x2D78, 0x2D58, 0x2D18, 0x2D00},  // 2D X
    {0x2E63, 0x2E43, 0x2E03, 0x2E00},  // 2E C
    {0x2F76, 0x2F56, 0x2F16, 0x2F00},  // 2F V
    {0x3062, 0x3042, 0x3002, 0x3000},  // 30 B
    {0x316E, 0x314E, 0x310E, 0x3100},  // 31 N
    {0x326D, 0x324D, 0x320D, 0x3200},  // 32 M
    {0x332C, 0x333C, 0, 0x33F0},       // 33 , <
    {0x342E, 0x343E, 0, 0x34F0},       // 34 . >
    {0x352F, 0x353F, 0, 0x35F0},       // 35 / ?
    {0, 0, 0, 0},                      // 36 right Shift
    {0x372A, 0x372A, 0x9600, 0x37F0},  // 37 keypad *
    {0, 0, 0, 0},                      // 38 left Alt
    {0x3920, 0x3920, 0x3920, 0x3920},  // 39 Space
    {0, 0, 0, 0},                      // 3A Caps Lock
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // 3B F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // 3C F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // 3D F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // 3E F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // 3F F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // 40 F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // 41 F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // 42 F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // 43 F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // 44 F10
    {0, 0, 0, 0},                      // 45 Num Lock
    {0, 0, 0, 0},                      // 46 Scroll Lock
    {0x4700, 0x4737, 0x7700, 0},       // 47 keypad 7 Home
    {0x4800, 0x4838, 0x8D00, 0},       // 48 keypad 8 Up
    {0x4900, 0x4939, 0x8400, 0},       // 49 keypad 9 PgUp
    {0x4A2D, 0x4A2D, 0x8E00, 0x4AF0},  // 4A keypad -
    {0x4B00, 0x4B34, 0x7300, 0},       // 4B keypad 4 Left
    {0x4CF0, 0x4C35, 0x8F00, 0},       // 4C keypad 5
    {0x4D00, 0x4D36, 0x7400, 0},       // 4D keypad 6 Right
    {0x4E2B, 0x4E2B, 0x9000, 0x4EF0},  // 4E keypad +
    {0x4F00, 0x4F31, 0x7500, 0},       // 4F keypad 1 End
    {0x5000, 0x5032, 0x9100, 0},       // 50 keypad 2 Down
    {0x5100, 0x5133, 0x7600, 0},       // 51 keypad 3 PgDn
    {0x5200, 0x5230, 0x9200, 0},       // 52 keypad 0 Ins
    {0x5300, 0x532E, 0x9300, 0},       // 53 keypad . Del
    {0, 0, 0, 0},                      // 54 SysReq
    {0, 0, 0, 0},
    {0x565C, 0x567C, 0, 0},            // 56 the 102nd key
    {0x8500, 0x8700, 0x8900, 0x8B00},  // 57 F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // 58 F12
};

// Keys that send an E0h prefix (KeyEvent carries them with 0x100).
constexpr uint16_t kExtended = 0x100;
constexpr uint16_t kKeypadEnter = 0x11C;
constexpr uint16_t kRightCtrl = 0x11D;
constexpr uint16_t kKeypadSlash = 0x135;
constexpr uint16_t kPrintScreen = 0x137;
constexpr uint16_t kRightAlt = 0x138;
constexpr uint16_t kPause = 0x145;
constexpr uint16_t kBreak = 0x146;  // E0 46: Ctrl+Pause
constexpr uint8_t kSysReq = 0x54;

// Shift flags byte 2 (18h) and byte 3 (96h).
constexpr uint8_t kLeftCtrlHeld = 0x01;
constexpr uint8_t kLeftAltHeld = 0x02;
constexpr uint8_t kSysReqHeld = 0x04;
constexpr uint8_t kInsertHeld = 0x80;
constexpr uint8_t kRightCtrlHeld = 0x04;  // in byte 3
constexpr uint8_t kRightAltHeld = 0x08;   // in byte 3
constexpr uint8_t kEnhancedKeyboard = 0x10;


constexpr uint16_t kZeroFlag = 0x0040;


bool isLetter(uint16_t word) {
    uint8_t c = static_cast<uint8_t>(word);
    return c >= 'a' && c <= 'z';
}

// The keypad keys that carry digits (with Num Lock, or typed with Alt).
int keypadDigit(uint8_t scan) {
    switch (scan) {
        case 0x47: return 7;
        case 0x48: return 8;
        case 0x49: return 9;
        case 0x4B: return 4;
        case 0x4C: return 5;
        case 0x4D: return 6;
        case 0x4F: return 1;
        case 0x50: return 2;
        case 0x51: return 3;
        case 0x52: return 0;
        default: return -1;
    }
}

// The grey cursor keys of the enhanced keyboard (E0 47 to E0 53).
bool isGreyKey(uint16_t scanCode) {
    switch (scanCode) {
        case 0x147: case 0x148: case 0x149: case 0x14B: case 0x14D:
        case 0x14F: case 0x150: case 0x151: case 0x152: case 0x153: return true;
        default: return false;
    }
}

// How function 00h/01h sees a stored word: as it is, changed to the form of
// the original keyboard, or dropped (false).
bool standardForm(uint16_t& key) {
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    uint8_t character = static_cast<uint8_t>(key);
    if (scan == 0xE0) {  // keypad Enter and /
        key = static_cast<uint16_t>(((character == 0x0D || character == 0x0A) ? 0x1C00 : 0x3500) | character);
        return true;
    }
    if (scan > 0x84 || (character == 0xF0 && scan != 0)) return false;
    if (character == 0xE0 && scan != 0) key = static_cast<uint16_t>(key & 0xFF00);  // grey keys
    return true;
}

uint16_t enhancedForm(uint16_t key) {
    if ((key & 0xFF) == 0xF0 && (key >> 8) != 0) return static_cast<uint16_t>(key & 0xFF00);
    return key;
}

}  // namespace

BiosKeyboard::BiosKeyboard(PhysicalMemory& memory, TextConsole& console) : memory_(memory), console_(console) {
    uint8_t* bda = memory_.bda();
    const KeyboardBuffer buffer;
    storeLe16(bda + kBdaBufferStart, buffer.start);
    storeLe16(bda + kBdaBufferEnd, buffer.end);
    bda[kBdaShiftFlags] = kNumLock;
    bda[kBdaShiftFlags2] = 0;
    bda[kBdaAltKeypad] = 0;
    bda[kBdaKeyboardFlags3] = kEnhancedKeyboard;
    bda[kBdaKeyboardLeds] = 0x02;  // the Num Lock light
}

void BiosKeyboard::keyEvent(const KeyEvent& event) {
    if (event.pressed) {
        press(event.scanCode);
    } else {
        release(event.scanCode);
    }
    // The lights follow the lock states.
    uint8_t* bda = memory_.bda();
    uint8_t locks = bda[kBdaShiftFlags];
    bda[kBdaKeyboardLeds] = static_cast<uint8_t>((bda[kBdaKeyboardLeds] & 0xF8) | ((locks & kScrollLock) ? 1 : 0) |
                                                 ((locks & kNumLock) ? 2 : 0) | ((locks & kCapsLock) ? 4 : 0));
}

// Shift, Ctrl and Alt: held bits in 17h, left keys in 18h, right keys in 96h.
// Releasing the last Alt ends an Alt + keypad number: its character goes
// into the buffer with scan code 0.
bool BiosKeyboard::modifier(uint16_t scanCode, bool pressed) {
    uint8_t* bda = memory_.bda();
    uint8_t& flags = bda[kBdaShiftFlags];
    uint8_t& flags2 = bda[kBdaShiftFlags2];
    uint8_t& flags3 = bda[kBdaKeyboardFlags3];
    auto set = [](uint8_t& byte, uint8_t bit, bool on) {
        byte = static_cast<uint8_t>(on ? (byte | bit) : (byte & ~bit));
    };
    switch (scanCode) {
        case 0x2A: set(flags, kLeftShift, pressed); return true;
        case 0x36: set(flags, kRightShift, pressed); return true;
        case 0x1D: set(flags2, kLeftCtrlHeld, pressed); break;
        case kRightCtrl: set(flags3, kRightCtrlHeld, pressed); break;
        case 0x38: set(flags2, kLeftAltHeld, pressed); break;
        case kRightAlt: set(flags3, kRightAltHeld, pressed); break;
        default: return false;
    }
    bool altWasHeld = (flags & kAltHeld) != 0;
    bool altHeld = (flags2 & kLeftAltHeld) || (flags3 & kRightAltHeld);
    if (altHeld && !altWasHeld) bda[kBdaAltKeypad] = 0;
    if (!altHeld && altWasHeld && bda[kBdaAltKeypad] != 0) {
        console_.pushKey(bda[kBdaAltKeypad]);
        bda[kBdaAltKeypad] = 0;
    }
    set(flags, kAltHeld, altHeld);
    set(flags, kCtrlHeld, (flags2 & kLeftCtrlHeld) || (flags3 & kRightCtrlHeld));
    return true;
}

// Caps, Num and Scroll Lock toggle once per press (not on key repeat); the
// held bits are in 18h.
bool BiosKeyboard::lockKey(uint16_t scanCode, bool pressed) {
    uint8_t bit = scanCode == 0x3A ? kCapsLock : scanCode == 0x45 ? kNumLock : scanCode == 0x46 ? kScrollLock : 0;
    if (bit == 0) return false;
    uint8_t* bda = memory_.bda();
    uint8_t& flags2 = bda[kBdaShiftFlags2];
    if (pressed) {
        if (!(flags2 & bit)) bda[kBdaShiftFlags] ^= bit;
        flags2 = static_cast<uint8_t>(flags2 | bit);
    } else {
        flags2 = static_cast<uint8_t>(flags2 & ~bit);
    }
    return true;
}

void BiosKeyboard::release(uint16_t scanCode) {
    if (modifier(scanCode, false) || lockKey(scanCode, false)) return;
    uint8_t* bda = memory_.bda();
    if (scanCode == 0x52 || scanCode == 0x152) bda[kBdaShiftFlags2] &= static_cast<uint8_t>(~kInsertHeld);
    if (scanCode == kSysReq || scanCode == kPrintScreen) bda[kBdaShiftFlags2] &= static_cast<uint8_t>(~kSysReqHeld);
}

void BiosKeyboard::ctrlBreak() {
    // As the BIOS does it: the buffer is emptied, then the break goes in.
    console_.flushKeyboard();
    console_.pressCtrlBreak();
}

void BiosKeyboard::press(uint16_t scanCode) {
    if (modifier(scanCode, true) || lockKey(scanCode, true)) return;
    uint8_t* bda = memory_.bda();
    uint8_t flags = bda[kBdaShiftFlags];
    if (scanCode == kBreak || scanCode == kPause) {
        // Pause alone would halt the machine until the next key; the
        // emulated PC does not stop, so it is ignored.
        if (flags & kCtrlHeld) ctrlBreak();
        return;
    }
    if (scanCode == kSysReq || (scanCode == kPrintScreen && (flags & kAltHeld))) {
        bda[kBdaShiftFlags2] |= kSysReqHeld;
        return;
    }
    // Insert toggles once per press (not on key repeat) where the key gives
    // the plain Insert word.
    bool shift = flags & (kLeftShift | kRightShift);
    bool insertKey = !(flags & (kAltHeld | kCtrlHeld)) &&
                     (scanCode == 0x152 || (scanCode == 0x52 && ((flags & kNumLock) != 0) == shift));
    if (insertKey) {
        if (!(bda[kBdaShiftFlags2] & kInsertHeld)) bda[kBdaShiftFlags] ^= kInsertOn;
        bda[kBdaShiftFlags2] |= kInsertHeld;
    }
    uint16_t word = keyWord(scanCode);
    if (word != 0) console_.pushKey(word);
}

// The key word a key gives with the shift state. Alt comes before Ctrl, Ctrl
// before Shift; Caps Lock turns the shift of letters round.
uint16_t BiosKeyboard::keyWord(uint16_t scanCode) {
    uint8_t flags = memory_.bda()[kBdaShiftFlags];
    bool alt = flags & kAltHeld;
    bool ctrl = flags & kCtrlHeld;
    bool shift = flags & (kLeftShift | kRightShift);
    switch (scanCode) {
        case kKeypadEnter: return alt ? 0xA600 : ctrl ? 0xE00A : 0xE00D;
        case kKeypadSlash: return alt ? 0xA400 : ctrl ? 0x9500 : 0xE02F;
        case kPrintScreen: return ctrl ? 0x7200 : 0;  // the print-screen service is not emulated
        default: break;
    }
    if (scanCode & kExtended) {
        return isGreyKey(scanCode) ? greyKeyWord(static_cast<uint8_t>(scanCode), flags) : 0;
    }
    if (scanCode >= sizeof kKeyWords / sizeof kKeyWords[0]) return 0;
    auto scan = static_cast<uint8_t>(scanCode);
    if ((scan >= 0x47 && scan <= 0x53) && scan != 0x4A && scan != 0x4E) return keypadWord(scan, flags);
    const KeyWords& words = kKeyWords[scan];
    if (alt) return words.alt;
    if (ctrl) return words.ctrl;
    if (isLetter(words.normal) && (flags & kCapsLock)) shift = !shift;
    return shift ? words.shift : words.normal;
}

// The keypad's digit and cursor keys: Alt types a character code digit by
// digit; Num Lock and Shift each turn digits and cursor keys round.
uint16_t BiosKeyboard::keypadWord(uint8_t scan, uint8_t flags) {
    const KeyWords& words = kKeyWords[scan];
    if (flags & kAltHeld) {
        int digit = keypadDigit(scan);
        if (digit >= 0) {
            uint8_t& typed = memory_.bda()[kBdaAltKeypad];
            typed = static_cast<uint8_t>((typed * 10 + digit) & 0xFF);
        }
        return 0;
    }
    if (flags & kCtrlHeld) return words.ctrl;
    bool digits = ((flags & kNumLock) != 0) != ((flags & (kLeftShift | kRightShift)) != 0);
    return digits ? words.shift : words.normal;
}

// The grey cursor keys: E0h in the character byte (which function 00h
// takes away), Num Lock and Shift make no difference; with Alt their scan
// code moves up by 50h.
uint16_t BiosKeyboard::greyKeyWord(uint8_t scan, uint8_t flags) {
    if (flags & kAltHeld) return static_cast<uint16_t>((scan + 0x50) << 8);
    uint16_t base = (flags & kCtrlHeld) ? kKeyWords[scan].ctrl : static_cast<uint16_t>(scan << 8);
    return static_cast<uint16_t>((base & 0xFF00) | 0xE0);
}

// Takes words from the buffer until one is readable by the function asked.
bool BiosKeyboard::takeKey(bool enhanced, uint16_t& key) {
    uint8_t* bda = memory_.bda();
    const KeyboardBuffer buffer = normalisedKeyboardBuffer(bda);
    for (;;) {
        uint16_t head = loadLe16(bda + kBdaKeyboardHead);
        if (head == loadLe16(bda + kBdaKeyboardTail)) return false;
        uint16_t word = loadLe16(bda + head);
        storeLe16(bda + kBdaKeyboardHead, buffer.next(head));
        if (enhanced) {
            key = enhancedForm(word);
            return true;
        }
        if (standardForm(word)) {
            key = word;
            return true;
        }
    }
}

// The same without taking, except that 01h drops what it cannot show.
bool BiosKeyboard::peekKey(bool enhanced, uint16_t& key) {
    uint8_t* bda = memory_.bda();
    const KeyboardBuffer buffer = normalisedKeyboardBuffer(bda);
    for (;;) {
        uint16_t head = loadLe16(bda + kBdaKeyboardHead);
        if (head == loadLe16(bda + kBdaKeyboardTail)) return false;
        uint16_t word = loadLe16(bda + head);
        if (enhanced) {
            key = enhancedForm(word);
            return true;
        }
        if (standardForm(word)) {
            key = word;
            return true;
        }
        storeLe16(bda + kBdaKeyboardHead, buffer.next(head));
    }
}

void BiosKeyboard::interrupt16(RealModeCallRegs& regs, const WaitForInput& waitForInput) {
    uint8_t function = ah(regs);
    uint8_t* bda = memory_.bda();
    switch (function) {
        case 0x00:
        case 0x10: {
            uint16_t key = 0;
            while (!takeKey(function == 0x10, key)) {
                if (!waitForInput || !waitForInput()) {
                    key = 0;
                    break;
                }
            }
            setAx(regs, key);
            break;
        }
        case 0x01:
        case 0x11: {
            uint16_t key = 0;
            bool available = peekKey(function == 0x11, key);
            setAx(regs, available ? key : 0);
            regs.flags = static_cast<uint16_t>(available ? (regs.flags & ~kZeroFlag) : (regs.flags | kZeroFlag));
            break;
        }
        case 0x02: setAl(regs, bda[kBdaShiftFlags]); break;
        case 0x05: {
            const KeyboardBuffer buffer = normalisedKeyboardBuffer(bda);
            uint16_t tail = loadLe16(bda + kBdaKeyboardTail);
            bool full = buffer.next(tail) == loadLe16(bda + kBdaKeyboardHead);
            if (!full) console_.pushKey(cx(regs));
            setAl(regs, full ? 1 : 0);
            break;
        }
        case 0x12: {
            uint8_t flags2 = bda[kBdaShiftFlags2];
            uint8_t flags3 = bda[kBdaKeyboardFlags3];
            // AH: bit 0/1 left Ctrl/Alt, 2/3 right Ctrl/Alt, 4-6 the lock keys
            // held, 7 SysReq held.
            auto extended = static_cast<uint8_t>((flags2 & 0x73) | ((flags2 & kSysReqHeld) << 5) |
                                                 (flags3 & (kRightCtrlHeld | kRightAltHeld)));
            setAx(regs, static_cast<uint16_t>((extended << 8) | bda[kBdaShiftFlags]));
            break;
        }
        default: break;
    }
}

}  // namespace quorvan::emulated
