// The keyboard controller's output port (60h) and system control port B
// (61h). Each host key becomes the make or break bytes of scan code set 1
// (E0h before the grey keys, E1h 1Dh 45h E1h 9Dh C5h for Pause), queued
// until interrupt 9 takes them one at a time; 60h reads the byte of the
// latest interrupt 9. Port 61h keeps the speaker's gate and data bits
// (0 and 1) and the keyboard acknowledge (bit 7); bit 4 toggles on every
// read as memory refresh does, bit 5 is timer 2's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/emulated/input_events.h"
#include "platform/emulated/interval_timer.h"

namespace quorvan::emulated {

class KeyboardController {
public:
    explicit KeyboardController(IntervalTimer& timer) : timer_(timer) {}

    // Queues the bytes of one key.
    void keyEvent(const KeyEvent& event);
    // Whether a byte waits for interrupt 9; takes it into port 60h.
    bool pending() const { return !queue_.empty(); }
    void latchNext();
    // Puts a byte straight into port 60h (the key goes to the BIOS at once).
    void latch(uint8_t byte) { output_ = byte; }

    uint8_t read_p60() const { return output_; }
    uint8_t read_p61();
    void write_p61(uint8_t value) { portB_ = value; }
    // Speaker gate and data (61h bits 0 and 1): the tone is not played.
    bool speakerOn() const { return (portB_ & 3) == 3; }

    static constexpr size_t kQueueLimit = 4096;

private:
    IntervalTimer& timer_;
    std::deque<uint8_t> queue_;
    uint8_t output_ = 0;
    uint8_t portB_ = 0;
    bool refresh_ = false;
};

// The scan code bytes of one key, in the order the keyboard sends them; the
// count (at most 6).
unsigned scanCodeBytes(const KeyEvent& event, uint8_t bytes[6]);

// What the BIOS's interrupt 9 makes of the bytes at port 60h: keys, once a
// prefix has been joined to the byte after it.
class ScanCodeDecoder {
public:
    // True, with `event` filled, when `byte` completes a key.
    bool decode(uint8_t byte, KeyEvent& event);

private:
    bool extended_ = false;
    unsigned pauseLeft_ = 0;
};

}  // namespace quorvan::emulated
