#include "platform/emulated/keyboard_controller.h"

namespace quorvan::emulated {

namespace {

constexpr uint16_t kPause = 0x145;
constexpr uint8_t kBreakBit = 0x80;

}  // namespace

unsigned scanCodeBytes(const KeyEvent& event, uint8_t bytes[6]) {
    if (event.scanCode == kPause) {
        // Pause sends its make and break at once on pressing, nothing on
        // release.
        if (!event.pressed) return 0;
        const uint8_t pause[6] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
        for (unsigned i = 0; i < 6; ++i) bytes[i] = pause[i];
        return 6;
    }
    unsigned n = 0;
    if (event.scanCode & 0x100) bytes[n++] = 0xE0;
    const auto code = static_cast<uint8_t>(event.scanCode & 0x7F);
    bytes[n++] = event.pressed ? code : static_cast<uint8_t>(code | kBreakBit);
    return n;
}

void KeyboardController::keyEvent(const KeyEvent& event) {
    uint8_t bytes[6];
    const unsigned n = scanCodeBytes(event, bytes);
    // Bytes beyond the limit are lost, as a keyboard's own buffer loses
    // them; the limit is far above what a host sends between two safe
    // points, even in a burst from another thread.
    if (queue_.size() + n > kQueueLimit) return;
    for (unsigned i = 0; i < n; ++i) queue_.push_back(bytes[i]);
}

void KeyboardController::latchNext() {
    if (queue_.empty()) return;
    output_ = queue_.front();
    queue_.pop_front();
}

uint8_t KeyboardController::read_p61() {
    refresh_ = !refresh_;
    uint8_t value = static_cast<uint8_t>(portB_ & 0x8F);
    if (refresh_) value |= 0x10;
    if (timer_.channel2Output((portB_ & 1) != 0)) value |= 0x20;
    return value;
}

bool ScanCodeDecoder::decode(uint8_t byte, KeyEvent& event) {
    if (pauseLeft_ > 0) {
        if (--pauseLeft_ > 0) return false;
        event = {kPause, true};
        return true;
    }
    if (byte == 0xE1) {
        pauseLeft_ = 5;
        return false;
    }
    if (byte == 0xE0) {
        extended_ = true;
        return false;
    }
    event.scanCode = static_cast<uint16_t>((byte & 0x7F) | (extended_ ? 0x100 : 0));
    event.pressed = (byte & kBreakBit) == 0;
    extended_ = false;
    return true;
}

}  // namespace quorvan::emulated
