// The programmable interval timer (8253/8254) at ports 40h-43h, clocked at
// 1193182 Hz from the machine's emulated time. Channel 0 raises IRQ 0
// (interrupt 08h) once per divisor in modes 2 and 3, 18.2 times a second at
// power-on (divisor 65536); channel 2 feeds the speaker, which is silent
// here, so only its state is kept. Channel 1 (memory refresh) is not
// modelled beyond its registers.
#pragma once

#include <cstdint>

#include "platform/emulated/retrace_clock.h"

namespace quorvan::emulated {

class IntervalTimer {
public:
    static constexpr uint32_t kInputHz = 1193182;

    explicit IntervalTimer(RetraceClock& clock);

    // Channel 0 periods completed since power-on: one IRQ 0 each.
    uint64_t ticks();
    // Channel 0's divisor (1-65536) and mode (0-5).
    uint32_t divisor(unsigned channel) const { return channels_[channel].divisor; }
    uint8_t mode(unsigned channel) const { return channels_[channel].mode; }

    // 40h-42h: counter of channel 0-2; 43h: mode/command register.
    uint8_t read_p40(uint16_t port);
    void write_p40(uint16_t port, uint8_t value);
    void write_p43(uint8_t value);

    // Channel 2's output, for port 61h bit 5 (true while the gate is low).
    bool channel2Output(bool gate);

private:
    struct Channel {
        uint32_t divisor = 65536;
        uint8_t mode = 3;
        uint8_t access = 3;        // 1 low byte, 2 high byte, 3 low then high
        bool highNext = false;     // the next byte of a low-then-high access
        uint8_t lowByte = 0;       // low byte written, waiting for the high
        bool latched = false;
        uint16_t latch = 0;
        bool readHighNext = false;
        uint64_t originCycles = 0; // input cycles at the divisor's load
    };
    uint64_t cycles();
    uint16_t count(unsigned channel);
    void load(unsigned channel, uint32_t divisor);

    RetraceClock& clock_;
    Channel channels_[3];
    // Channel 0 periods completed before its current divisor was loaded.
    uint64_t ticksBefore_ = 0;
};

}  // namespace quorvan::emulated
