/*
 * Turns host pointer events into the position, button and motion state that a DOS program reads
 * through interrupt 33h. Host events are scaled from picture pixels to the virtual screen, logged
 * per button and, when the installed mask matches, queued as handler calls that takeEventCall
 * hands out oldest first. The interrupt services read and change that same state, so range, ratios
 * and handler affect the next host event. A mode change replaces the geometry that all the scaling
 * depends on.
 */
#include "platform/emulated/mouse_driver.h"

#include <algorithm>

#include "platform/emulated/call_registers.h"

namespace quorvan::emulated {

namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: floorDiv(-3, 8) is -1,
// not 0. Cells and mickey steps therefore keep the same size on both sides of zero.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

uint16_t word(int16_t v) { return static_cast<uint16_t>(v); }

constexpr uint16_t kInstalled = 0xFFFF;
constexpr uint16_t kButtonCount = 3;
constexpr uint16_t kMoved = 0x0001;
constexpr uint16_t kAllConditions = 0x007F;

// ES 1234h and DX 0010h give 12340010h: the two halves side by side, not a linear address.
uint32_t farAddress(const RealModeCallRegs& regs) { return uint32_t{regs.es} << 16 | dx(regs); }

}  // namespace

MouseDriver::MouseDriver() { reset(); }

void MouseDriver::modeChanged(const DisplayState& display) {
    Geometry g;
    // At least 1, because the picture size is a divisor in the scaling and mickey formulas.
    g.pictureWidth = std::max<int32_t>(display.width, 1);
    g.pictureHeight = std::max<int32_t>(display.height, 1);
    if (display.kind == DisplayKind::Text) {
        g.virtualWidth = 640;
        g.virtualHeight = 8 * std::max<int32_t>(display.textRows, 1);
        g.cellWidth = display.textColumns <= 40 ? 16 : 8;
        g.cellHeight = 8;
    } else {
        bool doubled = display.kind != DisplayKind::Vbe && display.width <= 320;
        g.virtualWidth = doubled ? 2 * g.pictureWidth : g.pictureWidth;
        g.virtualHeight = g.pictureHeight;
        g.cellWidth = 1;
        g.cellHeight = 1;
    }
    geometry_ = g;
    pointerKnown_ = false;  // the next host position is in the new picture
    // The range has to be set before centring, since moveTo clamps to it.
    defaultRange();
    centre();
}

void MouseDriver::defaultRange() {
    minX_ = 0;
    minY_ = 0;
    maxX_ = static_cast<int16_t>(std::min<int32_t>(geometry_.virtualWidth - 1, INT16_MAX));
    maxY_ = static_cast<int16_t>(std::min<int32_t>(geometry_.virtualHeight - 1, INT16_MAX));
}

void MouseDriver::centre() { moveTo(geometry_.virtualWidth / 2, geometry_.virtualHeight / 2); }

// The buttons held, the last host position and the running totals rawX_ and rawY_ survive a reset,
// so the next host event still measures its motion from the old pointer position.
void MouseDriver::reset() {
    cursorCounter_ = -1;
    ratioX_ = 8;
    ratioY_ = 16;
    motionX_ = 0;
    motionY_ = 0;
    for (ButtonLog& log : log_) log = ButtonLog{};
    setEventHandler(0, 0);
    defaultRange();
    centre();
}

// Takes 64-bit values so that a far-off position is clamped before it is narrowed to 16 bits. The
// clamp needs minimum <= maximum on both axes.
void MouseDriver::moveTo(int64_t x, int64_t y) {
    x_ = static_cast<int16_t>(std::clamp<int64_t>(x, minX_, maxX_));
    y_ = static_cast<int16_t>(std::clamp<int64_t>(y, minY_, maxY_));
}

// Rounds only the reported value: with 8-pixel cells an x_ of 13 reads as 8, while x_ itself keeps
// the 13.
int16_t MouseDriver::reportedX() const {
    return static_cast<int16_t>(floorDiv(x_, geometry_.cellWidth) * geometry_.cellWidth);
}

int16_t MouseDriver::reportedY() const {
    return static_cast<int16_t>(floorDiv(y_, geometry_.cellHeight) * geometry_.cellHeight);
}

// Mickeys from the left edge of the picture to `pictureX`: virtual pixels
// times the ratio per 8 pixels. Differences of these give the motion, so no
// fraction is lost between events.
int64_t MouseDriver::mickeysX(int32_t pictureX) const {
    return floorDiv(int64_t{pictureX} * geometry_.virtualWidth * ratioX_, int64_t{geometry_.pictureWidth} * 8);
}

int64_t MouseDriver::mickeysY(int32_t pictureY) const {
    return floorDiv(int64_t{pictureY} * geometry_.virtualHeight * ratioY_, int64_t{geometry_.pictureHeight} * 8);
}

void MouseDriver::hostEvent(const MouseEvent& event) {
    // Far outside the picture all positions are alike; the bound keeps the
    // products below in 64 bits.
    constexpr int32_t kFar = 1 << 20;
    int32_t px = std::clamp(event.x, -kFar, kFar);
    int32_t py = std::clamp(event.y, -kFar, kFar);
    uint16_t conditions = 0;
    if (pointerKnown_) {
        // Both ends are computed with the current ratio, so changing the ratio causes no jump. A
        // move to the left wraps: -3 is added as 65533, which a program reading the counter as
        // signed sees as -3. The motion comes from the host position, so it goes on counting while
        // the position is held at the edge of the range.
        const auto dx = static_cast<uint16_t>(mickeysX(px) - mickeysX(pointerX_));
        const auto dy = static_cast<uint16_t>(mickeysY(py) - mickeysY(pointerY_));
        motionX_ = static_cast<uint16_t>(motionX_ + dx);
        motionY_ = static_cast<uint16_t>(motionY_ + dy);
        rawX_ = static_cast<uint16_t>(rawX_ + dx);
        rawY_ = static_cast<uint16_t>(rawY_ + dy);
        if (dx != 0 || dy != 0) conditions |= kMoved;
    }
    pointerKnown_ = true;
    pointerX_ = px;
    pointerY_ = py;
    // Moved before the buttons are examined, so a press or release is logged at the position of
    // its own event.
    moveTo(floorDiv(int64_t{px} * geometry_.virtualWidth, geometry_.pictureWidth),
           floorDiv(int64_t{py} * geometry_.virtualHeight, geometry_.pictureHeight));

    uint8_t held = event.buttons & 7;
    for (unsigned b = 0; b < kButtonCount; ++b) {
        bool was = buttons_ & (1u << b);
        bool now = held & (1u << b);
        ButtonLog& log = log_[b];
        // Button b uses bit 1 + 2b for a press and 2 + 2b for a release: the right button, b = 1,
        // sets bit 3 or bit 4.
        if (now != was) conditions |= static_cast<uint16_t>(1u << (now ? 1 + 2 * b : 2 + 2 * b));
        if (now && !was) {
            log.presses = static_cast<uint16_t>(log.presses + 1);
            log.pressX = reportedX();
            log.pressY = reportedY();
        } else if (was && !now) {
            log.releases = static_cast<uint16_t>(log.releases + 1);
            log.releaseX = reportedX();
            log.releaseY = reportedY();
        }
    }
    // Stored before queueing, because the queued call copies buttons_.
    buttons_ = held;
    queueEvent(conditions);
}

void MouseDriver::setEventHandler(uint16_t mask, uint32_t handler) {
    // A null handler forces the mask to 0, which makes queueEvent drop everything and
    // hasEventHandler return false.
    callMask_ = handler ? static_cast<uint16_t>(mask & kAllConditions) : 0;
    handler_ = handler;
    calls_.clear();  // what came before was for the old handler
}

void MouseDriver::queueEvent(uint16_t conditions) {
    conditions &= callMask_;
    if (conditions == 0) return;
    const EventCall call{handler_, conditions, buttons_, word(reportedX()), word(reportedY()), rawX_, rawY_};
    // Moves in a row while the program makes no call: the latest says all.
    if (conditions == kMoved && !calls_.empty() && calls_.back().ax == kMoved) {
        // No motion is lost by replacing the call, since it carries running totals and not steps.
        calls_.back() = call;
        return;
    }
    if (calls_.size() == kMaxEventCalls) calls_.pop_front();
    calls_.push_back(call);
}

bool MouseDriver::takeEventCall(EventCall& call) {
    if (calls_.empty()) return false;
    call = calls_.front();
    calls_.pop_front();
    return true;
}

void MouseDriver::interrupt33(RealModeCallRegs& regs) {
    switch (static_cast<uint16_t>(regs.eax)) {
        case 0x0000:
        case 0x0021:
            reset();
            setAx(regs, kInstalled);
            setBx(regs, kButtonCount);
            break;
        case 0x0001:
            // Stops at 0, so surplus shows are not saved up, while two hides from 0 need two shows
            // to undo.
            if (cursorCounter_ < 0) ++cursorCounter_;
            break;
        case 0x0002:
            if (cursorCounter_ > INT16_MIN) --cursorCounter_;
            break;
        case 0x0003:
            setBx(regs, buttons_);
            setCx(regs, word(reportedX()));
            setDx(regs, word(reportedY()));
            break;
        case 0x0004: moveTo(static_cast<int16_t>(cx(regs)), static_cast<int16_t>(dx(regs))); break;
        case 0x0005:
        case 0x0006: {
            // The function and button numbers are read before setAx and setBx overwrite them.
            bool presses = static_cast<uint16_t>(regs.eax) == 0x0005;
            uint16_t button = static_cast<uint16_t>(regs.ebx);
            setAx(regs, buttons_);
            if (button >= kButtonCount) {
                setBx(regs, 0);
                setCx(regs, 0);
                setDx(regs, 0);
                break;
            }
            ButtonLog& log = log_[button];
            uint16_t& count = presses ? log.presses : log.releases;
            setBx(regs, count);
            setCx(regs, word(presses ? log.pressX : log.releaseX));
            setDx(regs, word(presses ? log.pressY : log.releaseY));
            // Clears only the count just returned, through the reference into the log; the logged
            // position stays.
            count = 0;
            break;
        }
        case 0x0007:
        case 0x0008: {
            auto low = static_cast<int16_t>(cx(regs));
            auto high = static_cast<int16_t>(dx(regs));
            // Keeps the minimum <= maximum order that the clamp in moveTo relies on.
            if (low > high) std::swap(low, high);
            if (static_cast<uint16_t>(regs.eax) == 0x0007) {
                minX_ = low;
                maxX_ = high;
            } else {
                minY_ = low;
                maxY_ = high;
            }
            // Pulls the current position into the new range: x 320 becomes 100 when the range is
            // set to 0 to 100.
            moveTo(x_, y_);
            break;
        }
        case 0x000B:
            setCx(regs, motionX_);
            setDx(regs, motionY_);
            motionX_ = 0;
            motionY_ = 0;
            break;
        case 0x000C: setEventHandler(cx(regs), farAddress(regs)); break;
        case 0x0014: {
            // Saved first, because setEventHandler overwrites both, and the new values must be
            // taken from CX and ES:DX before the old ones are put there.
            const uint16_t oldMask = callMask_;
            const uint32_t oldHandler = handler_;
            setEventHandler(cx(regs), farAddress(regs));
            setCx(regs, oldMask);
            regs.es = static_cast<uint16_t>(oldHandler >> 16);
            setDx(regs, static_cast<uint16_t>(oldHandler));
            break;
        }
        case 0x000F: {
            // Ratios of 1 to 32767; anything else keeps the old one.
            auto horizontal = static_cast<int16_t>(cx(regs));
            auto vertical = static_cast<int16_t>(dx(regs));
            if (horizontal > 0) ratioX_ = static_cast<uint16_t>(horizontal);
            if (vertical > 0) ratioY_ = static_cast<uint16_t>(vertical);
            break;
        }
        default: break;
    }
}

}  // namespace quorvan::emulated
