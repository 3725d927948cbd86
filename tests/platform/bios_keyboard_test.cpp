// The keyboard BIOS: key words, shift and lock state, Ctrl-Break and the
// interrupt 16h functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using emulated::KeyEvent;

// Presses keys on an emulated PC and checks what programs see of them through interrupt 16h and
// the BIOS data area. A scan code passed to keyEvent meets the shift and lock state of that
// moment, becomes a key word in the ring buffer, and leaves it through int16: functions 00h to 02h
// are the standard set, 10h to 12h the enhanced one. A machine starts with an empty buffer and Num
// Lock on, so the tests build new ones instead of sharing. Keys with an E0 prefix carry 100h in
// their code, as 11Dh for right Ctrl against 1Dh for left.
constexpr uint16_t kLeftShift = 0x2A, kRightShift = 0x36, kLeftCtrl = 0x1D, kRightCtrl = 0x11D, kLeftAlt = 0x38,
                   kRightAlt = 0x138, kCapsLock = 0x3A, kNumLock = 0x45;
constexpr uint16_t kDropped = 0xFFFF;  // function 00h skips the key

// Press and release belong together: without the release a lock key's next press would count as a
// repeat and not toggle.
void tap(EmulatedPc& pc, uint16_t scanCode) {
    pc.keyEvent({scanCode, true});
    pc.keyEvent({scanCode, false});
}

// The function number goes in AH, so 0x1000 calls 10h with AL 0. CX matters to function 05h, which
// stores it as a key word. The interrupt itself has to be handled.
RealModeCallRegs int16(EmulatedPc& pc, uint16_t ax, uint32_t cx = 0) {
    RealModeCallRegs r{};
    r.eax = ax;
    r.ecx = cx;
    EXPECT_TRUE(pc.realModeInterrupt(0x16, r));
    return r;
}

uint16_t ax(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.eax); }
// Bit 6 of the flags; functions 01h and 11h set it when no key waits.
bool zeroFlag(const RealModeCallRegs& r) { return (r.flags & 0x40) != 0; }

// One key under one set of locks and held keys, with the words expected from both reads. The high
// byte of a word is a scan code and the low byte a character: 1E61h is key 1Eh with 'a' (61h).
struct KeyCase {
    const char* name;
    std::vector<uint16_t> locks;  // tapped first (Num Lock is on at power-on)
    std::vector<uint16_t> held;   // pressed around the key
    uint16_t key;
    uint16_t enhanced;            // what 10h reads
    uint16_t standard;            // what 00h reads, or kDropped
};

// Puts the case's keys in, then reads with `function`; the buffer must be
// empty afterwards.
uint16_t typeAndRead(const KeyCase& c, uint16_t function, bool& nothingLeft) {
    EmulatedPc pc(testing::quietConfig());
    // Locks are tapped to the end before the held keys go down, and an even number of taps cancels
    // out, as in "Caps twice a".
    for (uint16_t lock : c.locks) tap(pc, lock);
    for (uint16_t m : c.held) pc.keyEvent({m, true});
    tap(pc, c.key);
    // The modifiers come up after the key, in reverse order, since the word depends on what is
    // held when the key goes down.
    for (auto m = c.held.rbegin(); m != c.held.rend(); ++m) pc.keyEvent({*m, false});
    uint16_t word = ax(int16(pc, static_cast<uint16_t>(function << 8)));
    // Checked after a single read, so a key that left a second word, or a dropped one still in the
    // buffer, shows up.
    nothingLeft = pc.console().keyboardEmpty();
    return word;
}

// The two columns are equal for common keys. They differ where 10h marks the E0 keys: 48E0h reads
// as 4800h through 00h, and E00Dh and E02Fh become 1C0Dh and 352Fh with the scan code in place of
// E0h. Words that the standard set does not pass on, such as 8500h for F11, are kDropped.
const KeyCase kKeyCases[] = {
    // plain
    {"a", {}, {}, 0x1E, 0x1E61, 0x1E61},
    {"1", {}, {}, 0x02, 0x0231, 0x0231},
    {"Enter", {}, {}, 0x1C, 0x1C0D, 0x1C0D},
    {"Esc", {}, {}, 0x01, 0x011B, 0x011B},
    {"Space", {}, {}, 0x39, 0x3920, 0x3920},
    {"Backspace", {}, {}, 0x0E, 0x0E08, 0x0E08},
    {"Tab", {}, {}, 0x0F, 0x0F09, 0x0F09},
    {"backquote", {}, {}, 0x29, 0x2960, 0x2960},
    {"F1", {}, {}, 0x3B, 0x3B00, 0x3B00},
    {"F10", {}, {}, 0x44, 0x4400, 0x4400},
    {"F11", {}, {}, 0x57, 0x8500, kDropped},
    {"F12", {}, {}, 0x58, 0x8600, kDropped},
    {"102nd key", {}, {}, 0x56, 0x565C, 0x565C},
    // shift
    {"Shift a", {}, {kLeftShift}, 0x1E, 0x1E41, 0x1E41},
    {"right Shift z", {}, {kRightShift}, 0x2C, 0x2C5A, 0x2C5A},
    {"Shift 1", {}, {kLeftShift}, 0x02, 0x0221, 0x0221},
    {"Shift 2", {}, {kLeftShift}, 0x03, 0x0340, 0x0340},
    {"Shift ;", {}, {kLeftShift}, 0x27, 0x273A, 0x273A},
    {"Shift Tab", {}, {kLeftShift}, 0x0F, 0x0F00, 0x0F00},
    {"Shift F1", {}, {kLeftShift}, 0x3B, 0x5400, 0x5400},
    {"Shift F11", {}, {kRightShift}, 0x57, 0x8700, kDropped},
    // ctrl
    {"Ctrl a", {}, {kLeftCtrl}, 0x1E, 0x1E01, 0x1E01},
    {"right Ctrl z", {}, {kRightCtrl}, 0x2C, 0x2C1A, 0x2C1A},
    {"Ctrl 2", {}, {kLeftCtrl}, 0x03, 0x0300, 0x0300},
    {"Ctrl 6", {}, {kLeftCtrl}, 0x07, 0x071E, 0x071E},
    {"Ctrl [", {}, {kLeftCtrl}, 0x1A, 0x1A1B, 0x1A1B},
    {"Ctrl Enter", {}, {kLeftCtrl}, 0x1C, 0x1C0A, 0x1C0A},
    {"Ctrl Backspace", {}, {kLeftCtrl}, 0x0E, 0x0E7F, 0x0E7F},
    {"Ctrl F1", {}, {kLeftCtrl}, 0x3B, 0x5E00, 0x5E00},
    {"Ctrl Tab", {}, {kLeftCtrl}, 0x0F, 0x9400, kDropped},
    {"Ctrl Shift a", {}, {kLeftCtrl, kLeftShift}, 0x1E, 0x1E01, 0x1E01},
    {"Ctrl PrintScreen", {}, {kLeftCtrl}, 0x137, 0x7200, 0x7200},
    // alt
    {"Alt a", {}, {kLeftAlt}, 0x1E, 0x1E00, 0x1E00},
    {"right Alt x", {}, {kRightAlt}, 0x2D, 0x2D00, 0x2D00},
    {"Alt 1", {}, {kLeftAlt}, 0x02, 0x7800, 0x7800},
    {"Alt =", {}, {kLeftAlt}, 0x0D, 0x8300, 0x8300},
    {"Alt F1", {}, {kLeftAlt}, 0x3B, 0x6800, 0x6800},
    {"Alt F12", {}, {kLeftAlt}, 0x58, 0x8C00, kDropped},
    {"Alt Esc", {}, {kLeftAlt}, 0x01, 0x0100, kDropped},
    {"Alt [", {}, {kLeftAlt}, 0x1A, 0x1A00, kDropped},
    {"Alt Backspace", {}, {kLeftAlt}, 0x0E, 0x0E00, kDropped},
    {"Alt Enter", {}, {kLeftAlt}, 0x1C, 0x1C00, kDropped},
    {"Alt Tab", {}, {kLeftAlt}, 0x0F, 0xA500, kDropped},
    {"Ctrl Alt a", {}, {kLeftCtrl, kLeftAlt}, 0x1E, 0x1E00, 0x1E00},
    // caps lock
    {"Caps a", {kCapsLock}, {}, 0x1E, 0x1E41, 0x1E41},
    {"Caps Shift a", {kCapsLock}, {kLeftShift}, 0x1E, 0x1E61, 0x1E61},
    {"Caps 1", {kCapsLock}, {}, 0x02, 0x0231, 0x0231},
    {"Caps Shift 1", {kCapsLock}, {kLeftShift}, 0x02, 0x0221, 0x0221},
    {"Caps [", {kCapsLock}, {}, 0x1A, 0x1A5B, 0x1A5B},
    {"Caps Ctrl a", {kCapsLock}, {kLeftCtrl}, 0x1E, 0x1E01, 0x1E01},
    {"Caps twice a", {kCapsLock, kCapsLock}, {}, 0x1E, 0x1E61, 0x1E61},
    // grey keys and the other E0 keys
    {"grey Up", {}, {}, 0x148, 0x48E0, 0x4800},
    {"grey Home", {}, {}, 0x147, 0x47E0, 0x4700},
    {"grey Delete", {}, {}, 0x153, 0x53E0, 0x5300},
    {"grey PgDn", {}, {}, 0x151, 0x51E0, 0x5100},
    {"Shift grey Home", {}, {kLeftShift}, 0x147, 0x47E0, 0x4700},
    {"Num Lock off grey Right", {kNumLock}, {}, 0x14D, 0x4DE0, 0x4D00},
    {"Ctrl grey Left", {}, {kLeftCtrl}, 0x14B, 0x73E0, 0x7300},
    {"Ctrl grey PgUp", {}, {kLeftCtrl}, 0x149, 0x84E0, 0x8400},
    {"Ctrl grey Up", {}, {kLeftCtrl}, 0x148, 0x8DE0, kDropped},
    {"Alt grey Up", {}, {kLeftAlt}, 0x148, 0x9800, kDropped},
    {"Alt grey Delete", {}, {kLeftAlt}, 0x153, 0xA300, kDropped},
    {"keypad Enter", {}, {}, 0x11C, 0xE00D, 0x1C0D},
    {"Ctrl keypad Enter", {}, {kLeftCtrl}, 0x11C, 0xE00A, 0x1C0A},
    {"Alt keypad Enter", {}, {kLeftAlt}, 0x11C, 0xA600, kDropped},
    {"keypad /", {}, {}, 0x135, 0xE02F, 0x352F},
    {"Ctrl keypad /", {}, {kLeftCtrl}, 0x135, 0x9500, kDropped},
    {"Alt keypad /", {}, {kLeftAlt}, 0x135, 0xA400, kDropped},
    // the keypad with and without Num Lock (on at power-on)
    {"keypad 8", {}, {}, 0x48, 0x4838, 0x4838},
    {"keypad 0", {}, {}, 0x52, 0x5230, 0x5230},
    {"keypad .", {}, {}, 0x53, 0x532E, 0x532E},
    {"Shift keypad 8", {}, {kLeftShift}, 0x48, 0x4800, 0x4800},
    {"Num Lock off keypad 8", {kNumLock}, {}, 0x48, 0x4800, 0x4800},
    {"Num Lock off keypad 1", {kNumLock}, {}, 0x4F, 0x4F00, 0x4F00},
    {"Num Lock off keypad .", {kNumLock}, {}, 0x53, 0x5300, 0x5300},
    {"Num Lock off Shift keypad 8", {kNumLock}, {kRightShift}, 0x48, 0x4838, 0x4838},
    {"Num Lock off keypad 5", {kNumLock}, {}, 0x4C, 0x4C00, kDropped},
    {"keypad 5", {}, {}, 0x4C, 0x4C35, 0x4C35},
    {"Ctrl keypad 7", {}, {kLeftCtrl}, 0x47, 0x7700, 0x7700},
    {"Ctrl keypad 8", {}, {kLeftCtrl}, 0x48, 0x8D00, kDropped},
    {"keypad -", {}, {}, 0x4A, 0x4A2D, 0x4A2D},
    {"keypad +", {kNumLock}, {}, 0x4E, 0x4E2B, 0x4E2B},
    {"keypad *", {}, {}, 0x37, 0x372A, 0x372A},
    {"Ctrl keypad *", {}, {kLeftCtrl}, 0x37, 0x9600, kDropped},
    {"Alt keypad -", {}, {kLeftAlt}, 0x4A, 0x4A00, kDropped},
};

TEST(BiosKeyboard, KeyWordsOfEveryShiftState) {
    for (const KeyCase& c : kKeyCases) {
        bool empty = false;
        EXPECT_EQ(typeAndRead(c, 0x10, empty), c.enhanced) << c.name << " (10h)";
        EXPECT_TRUE(empty) << c.name;
        uint16_t standard = typeAndRead(c, 0x00, empty);
        // A dropped key leaves the buffer empty, and the read returns 0000h.
        EXPECT_EQ(standard, c.standard == kDropped ? 0 : c.standard) << c.name << " (00h)";
        EXPECT_TRUE(empty) << c.name;
    }
}

TEST(BiosKeyboard, KeysThatGiveNothing) {
    // Among these, the lock keys change state without giving a word, and 137h and 145h do
    // something when Ctrl is held but nothing alone.
    const uint16_t silent[] = {0x3A, 0x45, 0x46, 0x54, 0x137, 0x145, 0x15B, 0x15D, 0x12A, 0x59, 0x7F, 0x1FF, 0x0};
    for (uint16_t key : silent) {
        EmulatedPc pc(testing::quietConfig());
        tap(pc, key);
        EXPECT_TRUE(pc.console().keyboardEmpty()) << std::hex << key;
    }
    // Ctrl 1 has no character.
    EmulatedPc pc(testing::quietConfig());
    pc.keyEvent({kLeftCtrl, true});
    tap(pc, 0x02);
    EXPECT_TRUE(pc.console().keyboardEmpty());
}

TEST(BiosKeyboard, AltWithKeypadDigitsTypesACharacterCode) {
    EmulatedPc pc(testing::quietConfig());
    pc.keyEvent({kLeftAlt, true});
    tap(pc, 0x4D);  // 6
    tap(pc, 0x4C);  // 5
    EXPECT_TRUE(pc.console().keyboardEmpty());
    // The digits build 6 * 10 + 5 = 65 = 41h, and the word enters the buffer when Alt is released,
    // with scan code 0.
    pc.keyEvent({kLeftAlt, false});
    EXPECT_EQ(ax(int16(pc, 0x0000)), 0x0041);
    // Codes wrap at 256 as the BIOS byte does; 300 is 2Ch.
    pc.keyEvent({kRightAlt, true});
    tap(pc, 0x50);  // 2 (Num Lock makes no difference here)
    tap(pc, 0x52);  // 0
    tap(pc, 0x52);  // 0
    tap(pc, 0x4B);  // 4 -> 2004 & 255 = 212
    pc.keyEvent({kRightAlt, false});
    EXPECT_EQ(ax(int16(pc, 0x1000)), 2004 % 256);
    // Alt alone gives nothing.
    tap(pc, kLeftAlt);
    EXPECT_TRUE(pc.console().keyboardEmpty());
}

TEST(BiosKeyboard, ShiftFlagsFollowTheKeysInTheBiosDataArea) {
    EmulatedPc pc(testing::quietConfig());
    auto bda = [&](uint16_t offset) { return pc.memory().bdaByte(offset); };
    EXPECT_EQ(bda(0x17), 0x20);  // Num Lock on
    EXPECT_EQ(bda(0x96) & 0x10, 0x10);
    pc.keyEvent({kLeftShift, true});
    pc.keyEvent({kRightCtrl, true});
    pc.keyEvent({kLeftAlt, true});
    // Num Lock 20h, left Shift 02h, Ctrl 04h and Alt 08h give 2Eh, which function 02h returns
    // below.
    EXPECT_EQ(bda(0x17), 0x20 | 0x02 | 0x04 | 0x08);
    EXPECT_EQ(bda(0x18), 0x02);         // left Alt
    EXPECT_EQ(bda(0x96) & 0x0C, 0x04);  // right Ctrl
    EXPECT_EQ(ax(int16(pc, 0x0200)) & 0xFF, 0x2E);
    // AL repeats byte 17h; AH tells the sides apart: 02h for left Alt and 04h for right Ctrl make
    // 06h.
    EXPECT_EQ(ax(int16(pc, 0x1200)), 0x062E);
    // Both Ctrl keys: releasing one keeps Ctrl held.
    pc.keyEvent({kLeftCtrl, true});
    // The left key is already down, so the common Ctrl bit at 17h must survive this release.
    pc.keyEvent({kRightCtrl, false});
    EXPECT_EQ(bda(0x17) & 0x04, 0x04);
    pc.keyEvent({kLeftCtrl, false});
    pc.keyEvent({kLeftAlt, false});
    pc.keyEvent({kLeftShift, false});
    EXPECT_EQ(bda(0x17), 0x20);
    EXPECT_EQ(bda(0x18), 0x00);
    EXPECT_EQ(ax(int16(pc, 0x1200)), 0x0020);
}

TEST(BiosKeyboard, LocksToggleOncePerPressAndLightTheirLamps) {
    EmulatedPc pc(testing::quietConfig());
    auto bda = [&](uint16_t offset) { return pc.memory().bdaByte(offset); };
    pc.keyEvent({kCapsLock, true});
    // A second press with no release between is the keyboard repeating; toggling again would clear
    // the bit tested next.
    pc.keyEvent({kCapsLock, true});  // key repeat
    EXPECT_EQ(bda(0x17) & 0x40, 0x40);
    EXPECT_EQ(bda(0x18) & 0x40, 0x40);
    EXPECT_EQ(ax(int16(pc, 0x1200)) >> 8 & 0x40, 0x40);
    pc.keyEvent({kCapsLock, false});
    EXPECT_EQ(bda(0x18) & 0x40, 0);
    tap(pc, kNumLock);
    tap(pc, 0x46);  // Scroll Lock
    // Scroll is 10h, Num 20h and Caps 40h: Num Lock was on and went off, leaving 10h + 40h.
    EXPECT_EQ(bda(0x17) & 0x70, 0x50);
    // The lamp bits are in another order: Scroll 1, Num 2, Caps 4.
    EXPECT_EQ(bda(0x97) & 0x07, 0x05);  // caps and scroll lamps
    tap(pc, kCapsLock);
    EXPECT_EQ(bda(0x17) & 0x70, 0x10);
    EXPECT_EQ(bda(0x97) & 0x07, 0x01);
}

TEST(BiosKeyboard, InsertTogglesWhereTheKeyIsInsert) {
    EmulatedPc pc(testing::quietConfig());
    auto insertOn = [&] { return (pc.memory().bdaByte(0x17) & 0x80) != 0; };
    tap(pc, 0x152);  // grey Insert
    EXPECT_TRUE(insertOn());
    // Press, repeat and release count as one toggle, so Insert goes from on to off.
    pc.keyEvent({0x152, true});
    pc.keyEvent({0x152, true});  // repeat
    pc.keyEvent({0x152, false});
    EXPECT_FALSE(insertOn());
    tap(pc, 0x52);  // keypad 0 with Num Lock: a digit
    EXPECT_FALSE(insertOn());
    pc.keyEvent({kLeftShift, true});
    // Num Lock is on, and Shift reverses it for the keypad.
    tap(pc, 0x52);  // Shift makes it Insert
    pc.keyEvent({kLeftShift, false});
    EXPECT_TRUE(insertOn());
}

TEST(BiosKeyboard, ProgramsMayChangeTheLockStatesThemselves) {
    EmulatedPc pc(testing::quietConfig());
    // The keyboard has to take the lock state from this byte when the key comes; a private copy
    // would still give the digit, 4838h.
    pc.memory().bda()[0x17] &= static_cast<uint8_t>(~0x20);  // Num Lock off by hand
    tap(pc, 0x48);
    EXPECT_EQ(ax(int16(pc, 0x1000)), 0x4800);
}

TEST(BiosKeyboard, CtrlBreakEmptiesTheBufferAndLeavesTheBreakWord) {
    for (uint16_t breakKey : {uint16_t{0x146}, uint16_t{0x145}}) {
        EmulatedPc pc(testing::quietConfig());
        pc.installBreakHandler();
        // Two ordinary keys go in first: had the break not emptied the buffer, the read below
        // would return 1E61h.
        tap(pc, 0x1E);
        tap(pc, 0x30);
        pc.keyEvent({kRightCtrl, true});
        tap(pc, breakKey);
        pc.keyEvent({kRightCtrl, false});
        EXPECT_TRUE(pc.breakPending()) << std::hex << breakKey;
        EXPECT_EQ(pc.memory().bdaByte(0x71) & 0x80, 0x80);
        // AX 0000h is also what an empty buffer gives, so the zero flag is what proves that the
        // break word is there.
        RealModeCallRegs r = int16(pc, 0x0100);
        EXPECT_FALSE(zeroFlag(r));  // a key is waiting: the break word
        EXPECT_EQ(ax(int16(pc, 0x0000)), 0x0000);
        EXPECT_TRUE(pc.console().keyboardEmpty());
    }
    // Pause alone and E0 46 without Ctrl are no break.
    EmulatedPc pc(testing::quietConfig());
    pc.installBreakHandler();
    tap(pc, 0x145);
    tap(pc, 0x146);
    EXPECT_FALSE(pc.breakPending());
    EXPECT_TRUE(pc.console().keyboardEmpty());
}

TEST(BiosKeyboard, PeekShowsTheNextKeyAndSetsTheZeroFlagWhenThereIsNone) {
    EmulatedPc pc(testing::quietConfig());
    RealModeCallRegs r = int16(pc, 0x0100);
    EXPECT_TRUE(zeroFlag(r));
    EXPECT_EQ(ax(r), 0);
    tap(pc, 0x57);  // F11: only the enhanced functions see it
    tap(pc, 0x1E);
    r = int16(pc, 0x1100);
    EXPECT_FALSE(zeroFlag(r));
    EXPECT_EQ(ax(r), 0x8500);
    r = int16(pc, 0x0100);  // drops F11, shows 'a', takes nothing else
    EXPECT_FALSE(zeroFlag(r));
    EXPECT_EQ(ax(r), 0x1E61);
    // 11h would still show 8500h if the 01h peek had left F11 in the buffer.
    EXPECT_EQ(ax(int16(pc, 0x1100)), 0x1E61);
    EXPECT_EQ(ax(int16(pc, 0x1000)), 0x1E61);
    EXPECT_TRUE(zeroFlag(int16(pc, 0x1100)));
    // A clear zero flag going in is set coming out, and the other way round.
    RealModeCallRegs in{};
    in.eax = 0x0100;
    in.flags = 0x0202;
    pc.realModeInterrupt(0x16, in);
    // 0202h with 40h added: the other flag bits pass through unchanged.
    EXPECT_EQ(in.flags, 0x0242);
}

TEST(BiosKeyboard, StoreKeystrokeFillsTheBufferUpToFifteenWords) {
    EmulatedPc pc(testing::quietConfig());
    // The ring has 16 words, from 1Eh up to 3Eh, and one stays free so that a full buffer differs
    // from an empty one. AL is 0 when the word was stored and 1 when there was no room.
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(ax(int16(pc, 0x0500, 0x3000u + i)) & 0xFF, 0) << i;
    EXPECT_EQ(ax(int16(pc, 0x0500, 0x4444)) & 0xFF, 1);
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(ax(int16(pc, 0x1000)), 0x3000u + i);
    EXPECT_TRUE(pc.console().keyboardEmpty());
    // Keys typed into a full buffer are lost, as on the PC (which beeps).
    for (int i = 0; i < 20; ++i) tap(pc, 0x1E);
    int count = 0;
    while (!zeroFlag(int16(pc, 0x1100))) {
        int16(pc, 0x1000);
        ++count;
    }
    EXPECT_EQ(count, 15);
}

TEST(BiosKeyboard, BufferPointersOutsideTheBufferReadAsEmpty) {
    EmulatedPc pc(testing::quietConfig());
    uint8_t* bda = pc.memory().bda();
    // Head and tail of each pair: an odd head, a tail far outside, a head at the end 3Eh, which is
    // just past the last slot, and a head far outside.
    const uint16_t bad[][2] = {{0x1F, 0x1E}, {0x1E, 0xFFFF}, {0x3E, 0x20}, {0x9000, 0x1E}};
    for (const auto& pointers : bad) {
        bda[0x1A] = static_cast<uint8_t>(pointers[0]);
        bda[0x1B] = static_cast<uint8_t>(pointers[0] >> 8);
        bda[0x1C] = static_cast<uint8_t>(pointers[1]);
        bda[0x1D] = static_cast<uint8_t>(pointers[1] >> 8);
        EXPECT_TRUE(zeroFlag(int16(pc, 0x0100)));
        EXPECT_EQ(ax(int16(pc, 0x0000)), 0);
        // Typing must also put the pointers right, or the read below would find nothing.
        tap(pc, 0x1E);
        EXPECT_EQ(ax(int16(pc, 0x1000)), 0x1E61);
    }
}

// A key from the host (the window's keyboard, qv_machine_push_key) goes into
// the buffer whatever a program wrote into its pointers: the buffer that 80h
// and 82h name when they name a sound one, the BIOS's own otherwise; a tail
// outside it empties the buffer first. Nothing else in memory changes.
TEST(BiosKeyboard, HostKeysStayInsideTheBufferWhateverItsPointersSay) {
    struct Case {
        const char* name;
        // Written to 1Ah, 1Ch, 80h and 82h; end is the first byte past the buffer.
        uint16_t head, tail, start, end;
        uint16_t slot;  // where the key goes
    };
    // When head and tail are both sound the key goes to the tail, otherwise to the buffer's start.
    // Start and end are themselves turned down when reversed, when the length is odd (100h to 107h
    // is 7 bytes) or for a single word, which could hold no key with one slot kept free; then the
    // buffer at 1Eh is used.
    const Case cases[] = {
        {"sound", 0x24, 0x24, 0x1E, 0x3E, 0x24},
        {"tail far beyond the buffer", 0x1E, 0xFFFE, 0x1E, 0x3E, 0x1E},
        {"tail on an odd byte", 0x20, 0x21, 0x1E, 0x3E, 0x1E},
        {"tail at the buffer's end", 0x20, 0x3E, 0x1E, 0x3E, 0x1E},
        {"tail before the buffer", 0x20, 0x1C, 0x1E, 0x3E, 0x1E},
        {"head outside", 0x9000, 0x22, 0x1E, 0x3E, 0x1E},
        {"a buffer moved to 0040:0100", 0x110, 0x110, 0x100, 0x120, 0x110},
        {"the last slot of the moved buffer", 0x11E, 0x11E, 0x100, 0x120, 0x11E},
        {"a tail outside the moved buffer", 0x100, 0x1E, 0x100, 0x120, 0x100},
        {"start and end reversed", 0x1E, 0x5000, 0x3E, 0x1E, 0x1E},
        {"a buffer over the pointers", 0x30, 0x30, 0x10, 0x40, 0x30},
        {"a buffer over 80h-83h", 0x30, 0x30, 0x70, 0x90, 0x30},
        {"a buffer of an odd length", 0x100, 0x100, 0x100, 0x107, 0x1E},
        {"a buffer of one word", 0x100, 0x100, 0x100, 0x102, 0x1E},
    };
    // A key press and a word pushed by the host take different ways in and must obey the same
    // rules.
    for (bool fromKeyboard : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (fromKeyboard ? ", a key press" : ", a pushed key"));
            EmulatedPc pc(testing::quietConfig());
            uint8_t* bda = pc.memory().bda();
            auto store = [&](uint16_t offset, uint16_t v) {
                bda[offset] = static_cast<uint8_t>(v);
                bda[offset + 1] = static_cast<uint8_t>(v >> 8);
            };
            store(0x1A, c.head);
            store(0x1C, c.tail);
            store(0x80, c.start);
            store(0x82, c.end);
            // The span looks at live memory, so the copy is what keeps the state before the key.
            const std::span<const uint8_t> memory = pc.memory().conventional;
            const std::vector<uint8_t> before(memory.begin(), memory.end());
            if (fromKeyboard) {
                tap(pc, 0x1E);
            } else {
                pc.console().pushKey(0x1E61);
            }
            const std::span<const uint8_t> after = memory;
            for (uint32_t a = 0; a < after.size(); ++a) {
                // Addresses below 400h wrap to huge unsigned offsets, so neither exception matches
                // and the interrupt vectors there are compared too.
                const uint32_t offset = a - 0x400;
                const bool pointers = offset >= 0x1A && offset < 0x1E;
                const bool slot = offset == c.slot || offset == c.slot + 1u;
                if (!pointers && !slot && after[a] != before[a]) {
                    ADD_FAILURE() << "byte " << std::hex << a << " changed";
                    break;
                }
            }
            EXPECT_EQ(bda[c.slot] | (bda[c.slot + 1] << 8), 0x1E61);
            // The key must come back by the normal read as well, which needs a head that fits the
            // new tail.
            EXPECT_EQ(ax(int16(pc, 0x1000)), 0x1E61);
            EXPECT_TRUE(pc.console().keyboardEmpty());
        }
    }
}

TEST(BiosKeyboard, UnknownFunctionsLeaveTheRegisters) {
    EmulatedPc pc(testing::quietConfig());
    for (uint16_t ah : {0x03, 0x04, 0x06, 0x13, 0x55, 0xFF}) {
        RealModeCallRegs r{};
        // For AH 03h this is 12340377h: marks in the upper half and AL show a change to any part
        // of EAX.
        r.eax = 0x12340000u | static_cast<uint32_t>(ah << 8) | 0x77;
        r.ebx = 0x1111;
        r.flags = 0x0202;
        RealModeCallRegs before = r;
        pc.realModeInterrupt(0x16, r);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << std::hex << ah;
    }
}

// An observer that stands for the window: the first waits deliver nothing,
// then a key arrives.
class WaitingHost final : public emulated::MachineObserver {
public:
    int waits = 0;
    // Counted in calls: F11 comes with the second, 'b' with the third.
    int keyAfter = 2;
    bool input = true;
    void onRetrace(EmulatedPc&) override {}
    void onWake(EmulatedPc&) override {}
    void beforeModeSet(EmulatedPc&) override {}
    void afterModeSet(EmulatedPc&) override {}
    void beforeProgramEnd(EmulatedPc&, int) override {}
    // True makes the caller look at the buffer again, false tells it that no key can come.
    bool waitForInput(EmulatedPc& pc) override {
        ++waits;
        if (!input) return false;
        if (waits == keyAfter) tap(pc, 0x57);  // F11: 00h must go on waiting
        if (waits == keyAfter + 1) tap(pc, 0x30);
        return true;
    }
    void machineReleased(EmulatedPc&) override {}
};

TEST(BiosKeyboard, ABlockingReadWaitsThroughTheObserver) {
    EmulatedPc pc(testing::quietConfig());
    WaitingHost host;
    pc.setObserver(&host);
    EXPECT_EQ(ax(int16(pc, 0x0000)), 0x3062);
    // One wait with no key, one with F11, which 00h drops, and one with 'b'.
    EXPECT_EQ(host.waits, 3);
    // host is destroyed before pc, as it was declared later, so the machine must let go of it
    // first.
    pc.setObserver(nullptr);
}

TEST(BiosKeyboard, ABlockingReadReturnsAtOnceWhenNoKeyCanCome) {
    EmulatedPc pc(testing::quietConfig());
    WaitingHost host;
    host.input = false;
    pc.setObserver(&host);
    RealModeCallRegs r{};
    r.eax = 0xABCD1000;
    pc.realModeInterrupt(0x16, r);
    // AX becomes 0 while the upper half, ABCDh, is kept.
    EXPECT_EQ(r.eax, 0xABCD0000u);
    EXPECT_EQ(host.waits, 1);
    pc.setObserver(nullptr);
    // Without any observer likewise.
    EXPECT_EQ(ax(int16(pc, 0x0000)), 0);
}

}  // namespace
}  // namespace quorvan
