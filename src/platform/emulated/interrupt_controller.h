// The programmable interrupt controller (8259A) as programs see it at ports
// 20h and 21h: end-of-interrupt commands are accepted (the emulated machine
// delivers one interrupt at a time and needs none), and the mask register
// at 21h holds back IRQ 0 (timer) and IRQ 1 (keyboard) while their bits are
// set. Reads of 20h give 00h: nothing is pending or in service between
// interrupts.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

class InterruptController {
public:
    uint8_t read_p20() const { return 0x00; }
    void write_p20(uint8_t value) {
        if (value == 0x20) ++endOfInterrupts_;
    }
    uint8_t read_p21() const { return mask_; }
    void write_p21(uint8_t value) { mask_ = value; }

    bool masked(unsigned irq) const { return (mask_ >> irq) & 1; }
    uint64_t endOfInterrupts() const { return endOfInterrupts_; }

private:
    uint8_t mask_ = 0x00;
    uint64_t endOfInterrupts_ = 0;
};

}  // namespace quorvan::emulated
