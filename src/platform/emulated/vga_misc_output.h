// VGA Miscellaneous Output Register: written at 3C2h, read back at 3CCh.
// Bit 0 picks the CRT controller's addresses (3Dxh or 3Bxh), bits 2-3 the
// dot clock (25.175 or 28.322 MHz), bit 5 the odd/even page, bits 6-7 the
// sync polarities that tell the monitor 350, 400 or 480 lines.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

class VgaMiscOutput {
public:
    void write_p3c2(uint8_t value) { value_ = value; }
    uint8_t read_p3cc() const { return value_; }

    uint8_t value() const { return value_; }
    // The dot clock in Hz that bits 2-3 select (2 and 3: the 25 MHz clock,
    // as an adapter without external clocks gives).
    uint32_t dotClockHz() const { return ((value_ >> 2) & 0x03) == 1 ? 28322000u : 25175000u; }
    bool colorAddresses() const { return (value_ & 0x01) != 0; }

private:
    uint8_t value_ = 0x67;  // power-on: colour text mode 3
};

}  // namespace quorvan::emulated
