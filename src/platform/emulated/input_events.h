// Host input as it reaches the emulated PC: keys as PC scan codes, the mouse
// as a position on the picture. The window and the web page translate their
// own events into these; the emulated keyboard and mouse driver do the rest.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

// A key pressed or released. `scanCode` is the make code of scan code set 1;
// keys that send an E0 prefix carry 0x100 on top (right Ctrl is 0x11D).
// Pause, which sends no break code, is 0x145; Ctrl+Pause is Ctrl-Break.
struct KeyEvent {
    uint16_t scanCode = 0;
    bool pressed = true;
};

// The mouse at picture pixel (x, y) of the current mode with the buttons
// held (bit 0 left, bit 1 right, bit 2 middle). Positions outside the picture
// are allowed; the mouse driver clamps to its range.
struct MouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t buttons = 0;
};

// Where input goes: the emulated PC implements it, presenters feed it.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void keyEvent(const KeyEvent& event) = 0;
    virtual void mouseEvent(const MouseEvent& event) = 0;
};

}  // namespace quorvan::emulated
