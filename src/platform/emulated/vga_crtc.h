// VGA CRT controller: index register (3D4h, or 3B4h in mono modes) and the
// register file behind the data port (3D5h / 3B5h).
#pragma once

#include <cstdint>

#include "platform/emulated/vga_register_file.h"

namespace quorvan::emulated {

class VgaCrtc : public VgaRegisterFile<0x19, 0x1F> {
public:
    static constexpr uint8_t kOverflow = 0x07;       // Overflow Register (Index 07h), bit 4: LC bit 8
    static constexpr uint8_t kMaxScanLine = 0x09;    // Maximum Scan Line Register (Index 09h), bit 6: LC bit 9
    static constexpr uint8_t kLineCompare = 0x18;    // Line Compare Register (Index 18h)

    void write_p3d4(uint8_t value) { writeIndex(value); }
    uint8_t read_p3d4() const { return index(); }
    void write_p3d5(uint8_t value) { writeData(value); }
    uint8_t read_p3d5() const { return readData(); }

    // Loads the register values of a mode; `maxScanLine` is register 09h.
    void loadMode(uint8_t overflow, uint8_t maxScanLine);
    // The 10-bit line compare value from registers 18h, 07h and 09h.
    uint16_t lineCompare() const;
};

}  // namespace quorvan::emulated
