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
#pragma once

#include <cstdint>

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
    //   0Fh      CX, DX = mickeys per 8 pixels (default 8 and 16)
    // Mickeys are counted from the pointer's motion: at the default ratios
    // one virtual pixel is 1 mickey horizontally and 2 vertically. Any other
    // function leaves the registers unchanged.
    void interrupt33(RealModeCallRegs& regs);

    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    uint8_t buttons() const { return buttons_; }
    int cursorCounter() const { return cursorCounter_; }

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
};

}  // namespace quorvan::emulated
