/*
 * Derives every counter from the clock on demand instead of stepping it: a channel stores its
 * divisor and the cycle at which that was loaded, and counts and ticks follow by division. Port
 * writes collect bytes until a divisor is complete and then load it; port reads return the live
 * count or a latched copy.
 */
#include "platform/emulated/interval_timer.h"

namespace quorvan::emulated {

IntervalTimer::IntervalTimer(RetraceClock& clock) : clock_(clock) {}

// Input cycles since power-on, without 128-bit arithmetic (the i386 build
// has none): whole seconds and the rest apart.
uint64_t IntervalTimer::cycles() {
    const uint64_t ns = clock_.now();
    constexpr uint64_t kSecond = 1000000000;
    // 1.5 s gives 1193182 + 596591 = 1789773 cycles. The remainder's product stays below 1.2e15,
    // well within 64 bits.
    return ns / kSecond * kInputHz + ns % kSecond * kInputHz / kSecond;
}

uint64_t IntervalTimer::ticks() {
    const Channel& c = channels_[0];
    return ticksBefore_ + (cycles() - c.originCycles) / c.divisor;
}

// The counter counts down from the divisor and reloads at zero.
uint16_t IntervalTimer::count(unsigned channel) {
    const Channel& c = channels_[channel];
    const uint64_t into = (cycles() - c.originCycles) % c.divisor;
    // Runs from the divisor down to 1; a full 65536 becomes 0 in 16 bits, as the chip shows it.
    return static_cast<uint16_t>(c.divisor - into);
}

void IntervalTimer::load(unsigned channel, uint32_t divisor) {
    Channel& c = channels_[channel];
    // Must come before the divisor changes, since ticks() still needs the old divisor and origin.
    // The unfinished period is dropped.
    if (channel == 0) ticksBefore_ = ticks();
    c.divisor = divisor == 0 ? 65536 : divisor;
    c.originCycles = cycles();
}

uint8_t IntervalTimer::read_p40(uint16_t port) {
    // The port must be 40h to 42h, as it indexes the three channels.
    const unsigned channel = port - 0x40u;
    Channel& c = channels_[channel];
    const uint16_t value = c.latched ? c.latch : count(channel);
    uint8_t byte = 0;
    switch (c.access) {
        case 1: byte = static_cast<uint8_t>(value); c.latched = false; break;
        case 2: byte = static_cast<uint8_t>(value >> 8); c.latched = false; break;
        default:
            byte = static_cast<uint8_t>(c.readHighNext ? value >> 8 : value);
            // A latched value is held until its high byte is read, so both bytes belong to the
            // same count.
            if (c.readHighNext) c.latched = false;
            c.readHighNext = !c.readHighNext;
            break;
    }
    return byte;
}

void IntervalTimer::write_p40(uint16_t port, uint8_t value) {
    const unsigned channel = port - 0x40u;
    Channel& c = channels_[channel];
    switch (c.access) {
        case 1: load(channel, value); break;
        case 2: load(channel, uint32_t{value} << 8); break;
        default:
            if (!c.highNext) {
                c.lowByte = value;
                c.highNext = true;
            } else {
                c.highNext = false;
                // The old divisor runs on until the high byte arrives: A9h then 04h loads 04A9h =
                // 1193, about 1000 ticks a second.
                load(channel, uint32_t{value} << 8 | c.lowByte);
            }
            break;
    }
}

// Mode/command register: bits 7-6 channel (3: read-back, ignored), bits 5-4
// access (0: latch the count), bits 3-1 mode.
void IntervalTimer::write_p43(uint8_t value) {
    const unsigned channel = value >> 6;
    if (channel == 3) return;
    Channel& c = channels_[channel];
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        c.latch = count(channel);
        c.latched = true;
        c.readHighNext = false;
        return;
    }
    c.access = access;
    // Modes 6 and 7 are aliases of 2 and 3, so 4 is taken off.
    c.mode = static_cast<uint8_t>((value >> 1) & 7) > 5 ? static_cast<uint8_t>(((value >> 1) & 7) - 4)
                                                        : static_cast<uint8_t>((value >> 1) & 7);
    c.highNext = false;
    c.readHighNext = false;
    c.latched = false;
}

// Square wave (mode 3): high for the first half of each period.
bool IntervalTimer::channel2Output(bool gate) {
    if (!gate) return true;
    const Channel& c = channels_[2];
    // With divisor 1000, counts 1000 to 501 are high and 500 to 1 low.
    return count(2) > c.divisor / 2;
}

}  // namespace quorvan::emulated
