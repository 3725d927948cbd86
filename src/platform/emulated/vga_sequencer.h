// VGA sequencer: index register (3C4h) and its five registers behind the
// data port (3C5h). The sequencer decides which planes a CPU write reaches
// (map mask), how CPU addresses reach the planes (memory mode: chain-4,
// odd/even), which fonts text modes use (character map select) and how wide
// a character clock is (clocking mode).
#pragma once

#include <cstdint>

#include "platform/emulated/vga_register_file.h"

namespace quorvan::emulated {

class VgaSequencer : public VgaRegisterFile<0x05, 0x07> {
public:
    static constexpr uint8_t kReset = 0x00;              // Reset Register (Index 00h)
    static constexpr uint8_t kClockingMode = 0x01;       // Clocking Mode Register (Index 01h)
    static constexpr uint8_t kMapMask = 0x02;            // Map Mask Register (Index 02h)
    static constexpr uint8_t kCharacterMapSelect = 0x03; // Character Map Select Register (Index 03h)
    static constexpr uint8_t kMemoryMode = 0x04;         // Sequencer Memory Mode Register (Index 04h)

    VgaSequencer();

    void write_p3c4(uint8_t value) { writeIndex(value); }
    uint8_t read_p3c4() const { return index(); }
    void write_p3c5(uint8_t value) { writeData(value); }
    uint8_t read_p3c5() const { return readData(); }

    // Map mask, bits 0-3: the planes a CPU write reaches.
    uint8_t mapMask() const { return regs_[kMapMask] & 0x0F; }
    // Memory mode bit 3: the two low address bits pick the plane.
    bool chain4() const { return (regs_[kMemoryMode] & 0x08) != 0; }
    // Memory mode bit 2 clear: even addresses write planes 0 and 2, odd ones
    // planes 1 and 3.
    bool oddEvenWrites() const { return (regs_[kMemoryMode] & 0x04) == 0; }
    // Clocking mode bit 0: 8-dot character clocks (else 9).
    bool eightDotCharacters() const { return (regs_[kClockingMode] & 0x01) != 0; }
    // Clocking mode bit 3: the dot clock halved (320- and 360-pixel modes).
    bool halfDotClock() const { return (regs_[kClockingMode] & 0x08) != 0; }
    // Clocking mode bit 5: the screen is off (shows black).
    bool screenOff() const { return (regs_[kClockingMode] & 0x20) != 0; }
    // Character map select: the font of attribute bit 3 clear (A) and set
    // (B), each 0-7 (bits 5,3,2 and 4,1,0).
    uint8_t fontA() const {
        uint8_t v = regs_[kCharacterMapSelect];
        return static_cast<uint8_t>(((v >> 5) & 1) << 2 | ((v >> 2) & 3));
    }
    uint8_t fontB() const {
        uint8_t v = regs_[kCharacterMapSelect];
        return static_cast<uint8_t>(((v >> 4) & 1) << 2 | (v & 3));
    }
};

}  // namespace quorvan::emulated
