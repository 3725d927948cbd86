// The mouse driver: interrupt 33h over the host's pointer. Positions are in
// the driver's virtual screen of the current mode, as DOS mouse drivers
// count them:
//   text modes   640 x 8 * rows (8 x 8 per cell; 16 x 8 in 40 columns),
//                positions rounded down to the cell;
//   mode 13h and other graphics modes up to 320 pixels wide: twice the
//                width (0-639), the height as it is;
//   VBE modes and wider graphics modes: the picture's own pixels.
// The range (07h/08h) starts as that whole screen and is reset at every
// mode set and driver reset. The position follows the host pointer: every
// host event puts it at the pointer's picture pixel scaled to the virtual
// screen and held inside the range; 04h moves it until the pointer moves.
// The driver draws no cursor of its own; 01h/02h keep only the counter.
//
// The event handler (0Ch, 14h) is a far address the program gives with a
// call mask; each host event that matches the mask is queued, and the
// machine calls the handler at its next safe point (hardware_interrupts.h)
// with the registers of that moment, as the driver's interrupt would have:
//   AX = the conditions that occurred, of those in the mask: bit 0 moved,
//        1/2 left pressed/released, 3/4 right, 5/6 middle
//   BX = buttons held, CX, DX = position, SI, DI = the horizontal and
//        vertical mickey counts (running totals, 16-bit wrap; 0Bh does not
//        reset them)
#pragma once

#include <cstdint>
#include <deque>

#include "platform/emulated/input_events.h"
#include "platform/emulated/video_bios.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

class MouseDriver {
public:
    // Power-on: installed, in the geometry of the mode the BIOS set.
    MouseDriver();

    // The host pointer moved or a button changed.
    void hostEvent(const MouseEvent& event);
    // A mode was set: the virtual screen and the range become the new
    // mode's, the position its centre.
    void modeChanged(const DisplayState& display);

    // Interrupt 33h:
    //   00h/21h  reset: AX = FFFFh (installed), BX = 3 buttons; cursor
    //            hidden, position at the centre, default range, counters 0
    //   01h/02h  show / hide: the cursor counter up (to 0) / down
    //   03h      BX = buttons (bit 0 left, 1 right, 2 middle), CX, DX = position
    //   04h      set the position to CX, DX (held inside the range)
    //   05h/06h  BX = button: AX = buttons held, BX = presses / releases of
    //            that button since the last call, CX, DX = where the last was
    //   07h/08h  horizontal / vertical range CX to DX (swapped when reversed)
    //   0Bh      CX, DX = motion since the last call in mickeys, then 0
    //   0Ch      CX = call mask, ES:DX = the event handler (mask 0: none)
    //   0Fh      CX, DX = mickeys per 8 pixels (default 8 and 16)
    //   14h      swap: CX, ES:DX the new mask and handler; CX, ES:DX get the
    //            old ones
    // Reset (00h, 21h) removes the event handler.
    // Mickeys are counted from the pointer's motion: at the default ratios
    // one virtual pixel is 1 mickey horizontally and 2 vertically. Any other
    // function leaves the registers unchanged.
    void interrupt33(RealModeCallRegs& regs);

    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    uint8_t buttons() const { return buttons_; }
    int cursorCounter() const { return cursorCounter_; }

    // A call of the event handler that has come due: the handler's address
    // (segment << 16 | offset) and the registers it gets.
    struct EventCall {
        uint32_t handler;
        uint16_t ax, bx, cx, dx, si, di;
    };
    // Whether a handler is installed (the machine then looks for calls at
    // every safe point).
    bool hasEventHandler() const { return callMask_ != 0; }
    // The oldest call not yet made; false when none is waiting.
    bool takeEventCall(EventCall& call);
    // Calls that wait at most: a program that makes no call into the
    // machine for that long loses the oldest moves first.
    static constexpr size_t kMaxEventCalls = 64;

private:
    struct Geometry {
        int32_t pictureWidth = 640, pictureHeight = 400;
        int32_t virtualWidth = 640, virtualHeight = 200;
        int32_t cellWidth = 8, cellHeight = 8;
    };
    struct ButtonLog {
        uint16_t presses = 0, releases = 0;
        int16_t pressX = 0, pressY = 0, releaseX = 0, releaseY = 0;
    };

    void reset();
    void setEventHandler(uint16_t mask, uint32_t handler);
    void queueEvent(uint16_t conditions);
    void defaultRange();
    void centre();
    void moveTo(int64_t x, int64_t y);
    int16_t reportedX() const;
    int16_t reportedY() const;
    int64_t mickeysX(int32_t pictureX) const;
    int64_t mickeysY(int32_t pictureY) const;

    Geometry geometry_;
    int16_t x_ = 320, y_ = 100;
    int16_t minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 199;
    uint8_t buttons_ = 0;
    int cursorCounter_ = -1;
    uint16_t ratioX_ = 8, ratioY_ = 16;  // mickeys per 8 virtual pixels
    uint16_t motionX_ = 0, motionY_ = 0; // mickey counters, 16-bit wrap
    bool pointerKnown_ = false;
    int32_t pointerX_ = 0, pointerY_ = 0;  // last host position, picture pixels
    ButtonLog log_[3];
    uint16_t callMask_ = 0;
    uint32_t handler_ = 0;               // segment << 16 | offset
    uint16_t rawX_ = 0, rawY_ = 0;       // running mickey counts for the handler
    std::deque<EventCall> calls_;
};

}  // namespace quorvan::emulated
