// VGA graphics controller: index register (3CEh) and its nine registers
// behind the data port (3CFh). It turns each CPU write into the four planes'
// bytes (write modes 0-3 with set/reset, rotate, logical function and bit
// mask, against the latches) and each CPU read into one byte (read mode 0:
// one plane; read mode 1: colour compare), and places video memory in the
// CPU's address space (miscellaneous register: memory map).
#pragma once

#include <cstdint>

#include "platform/emulated/vga_register_file.h"

namespace quorvan::emulated {

class VgaGraphicsController : public VgaRegisterFile<0x09, 0x0F> {
public:
    static constexpr uint8_t kSetReset = 0x00;        // Set/Reset Register (Index 00h)
    static constexpr uint8_t kEnableSetReset = 0x01;  // Enable Set/Reset Register (Index 01h)
    static constexpr uint8_t kColorCompare = 0x02;    // Color Compare Register (Index 02h)
    static constexpr uint8_t kDataRotate = 0x03;      // Data Rotate Register (Index 03h)
    static constexpr uint8_t kReadMapSelect = 0x04;   // Read Map Select Register (Index 04h)
    static constexpr uint8_t kMode = 0x05;            // Graphics Mode Register (Index 05h)
    static constexpr uint8_t kMiscellaneous = 0x06;   // Miscellaneous Graphics Register (Index 06h)
    static constexpr uint8_t kColorDontCare = 0x07;   // Color Don't Care Register (Index 07h)
    static constexpr uint8_t kBitMask = 0x08;         // Bit Mask Register (Index 08h)

    VgaGraphicsController();

    void write_p3ce(uint8_t value) { writeIndex(value); }
    uint8_t read_p3ce() const { return index(); }
    void write_p3cf(uint8_t value) { writeData(value); }
    uint8_t read_p3cf() const { return readData(); }

    uint8_t setReset() const { return regs_[kSetReset] & 0x0F; }
    uint8_t enableSetReset() const { return regs_[kEnableSetReset] & 0x0F; }
    uint8_t colorCompare() const { return regs_[kColorCompare] & 0x0F; }
    uint8_t rotateCount() const { return regs_[kDataRotate] & 0x07; }
    // Data rotate bits 3-4: 0 replace, 1 AND, 2 OR, 3 XOR with the latches.
    uint8_t logicalFunction() const { return (regs_[kDataRotate] >> 3) & 0x03; }
    uint8_t readMap() const { return regs_[kReadMapSelect] & 0x03; }
    uint8_t writeMode() const { return regs_[kMode] & 0x03; }
    uint8_t readMode() const { return (regs_[kMode] >> 3) & 0x01; }
    // Mode bit 4: reads in odd/even fashion.
    bool oddEvenReads() const { return (regs_[kMode] & 0x10) != 0; }
    // Mode bit 5: CGA's 2-bit pixels (shift register interleave); bit 6:
    // 256-colour pixels (4 bits a shift).
    bool interleavedShift() const { return (regs_[kMode] & 0x20) != 0; }
    bool shift256() const { return (regs_[kMode] & 0x40) != 0; }
    // Miscellaneous bits 2-3: 0 A0000h 128 KB, 1 A0000h 64 KB, 2 B0000h
    // 32 KB, 3 B8000h 32 KB.
    uint8_t memoryMap() const { return (regs_[kMiscellaneous] >> 2) & 0x03; }
    bool alphanumeric() const { return (regs_[kMiscellaneous] & 0x01) == 0; }
    uint8_t colorDontCare() const { return regs_[kColorDontCare] & 0x0F; }
    uint8_t bitMask() const { return regs_[kBitMask]; }
};

}  // namespace quorvan::emulated
