/*
 * Turns elapsed timer periods and queued keys into calls of whatever handlers the vector table
 * holds. service() compares the timer's running total with what it delivered before, then drains
 * the keyboard controller and the mouse driver. A BIOS handler is recognised by its address and
 * run directly on this object; a program's is called as a plain function. The tick count and
 * midnight flag live in the BIOS data area, where the timer code and interrupt 1Ah share them.
 */
#include "platform/emulated/hardware_interrupts.h"

#include <ctime>

#include "base/little_endian.h"
#include "platform/emulated/client_registers.h"
#include "platform/emulated/emulated_pc.h"

namespace quorvan::emulated {

namespace {

constexpr uint8_t kTimer = 0x08;
constexpr uint8_t kKeyboard = 0x09;
constexpr uint8_t kUserTick = 0x1C;

// Tens go in the high nibble and units in the low one: 59 gives 5 << 4 | 9 = 59h. This holds for 0
// to 99, so a year is passed as two halves.
uint8_t bcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

}  // namespace

HardwareInterrupts::HardwareInterrupts(PhysicalMemory& memory, IntervalTimer& timer, KeyboardController& controller,
                                       InterruptController& pic, BiosKeyboard& keyboard, MouseDriver& mouse,
                                       const RealModeCallbacks& callbacks)
    : memory_(memory),
      timer_(timer),
      controller_(controller),
      pic_(pic),
      keyboard_(keyboard),
      mouse_(mouse),
      callbacks_(callbacks) {
    // No slot is ever null, so call() can run what it finds without a check.
    vectors_.fill(&biosReturnHandler);
    vectors_[kTimer] = &biosTimerHandler;
    vectors_[kKeyboard] = &biosKeyboardHandler;
}

void HardwareInterrupts::setVector(uint8_t vector, Handler handler) {
    if (!handler) {
        handler = vector == kTimer ? &biosTimerHandler : vector == kKeyboard ? &biosKeyboardHandler : &biosReturnHandler;
    }
    vectors_[vector] = handler;
    // Worked out afresh from the table, so a program that puts the saved BIOS address back disarms
    // the machine just as a null does.
    armed_ = vectors_[kTimer] != &biosTimerHandler || vectors_[kKeyboard] != &biosKeyboardHandler ||
             vectors_[kUserTick] != &biosReturnHandler;
}

// Comparing addresses skips the lookup of the current machine that the static handlers make.
void HardwareInterrupts::call(uint8_t vector) {
    Handler handler = vectors_[vector];
    if (handler == &biosTimerHandler) biosTimer();
    else if (handler == &biosKeyboardHandler) biosKeyboard();
    else if (handler != &biosReturnHandler) handler();
}

void HardwareInterrupts::service() {
    if (inService_) return;  // a handler's own calls into the machine
    inService_ = true;
    const uint64_t now = timer_.ticks();
    uint64_t due = now - ticksDelivered_;
    // Marked as delivered before the cap and the mask apply, so ticks dropped there are not made
    // up later: of 70000 due, 65536 run and 4464 are lost.
    ticksDelivered_ = now;
    if (due > kMaxBacklog) due = kMaxBacklog;
    if (pic_.masked(0)) due = 0;
    if (!programTimer()) {
        biosTimer(due);  // nothing of the program's runs: count them at once
    } else {
        // Keys that a tick's handler or the script brings come before the
        // next tick, as the keyboard's interrupt would have.
        for (uint64_t i = 0; i < due; ++i) {
            timerTick();
            deliverKeys();
        }
    }
    // Also needed when no tick was due, or keys would wait for the next one.
    deliverKeys();
    deliverMouseEvents();
    inService_ = false;
}

// Leaves ticksDelivered_ alone, so timer ticks stay due for the next service().
void HardwareInterrupts::serviceMouse() {
    if (inService_) return;
    inService_ = true;
    deliverMouseEvents();
    inService_ = false;
}

void HardwareInterrupts::setKeyScript(std::vector<ScriptedKey> script) {
    // programTicks_ is not reset: leading entries whose tick has already passed all play at the
    // next program tick.
    script_ = std::move(script);
    nextScripted_ = 0;
}

bool HardwareInterrupts::programTimer() const {
    return vectors_[kTimer] != &biosTimerHandler || vectors_[kUserTick] != &biosReturnHandler;
}

void HardwareInterrupts::timerTick() {
    // Asked before the call, because the handler may unhook itself; its last tick still counts.
    const bool program = programTimer();
    call(kTimer);
    if (!program) return;
    ++programTicks_;
    playScript();
}

void HardwareInterrupts::playScript() {
    // Stops at the first entry still to come, so the given order wins over the tick numbers: with
    // ticks 5 and 3, both play at tick 5.
    for (; nextScripted_ < script_.size() && script_[nextScripted_].tick <= programTicks_; ++nextScripted_) {
        controller_.keyEvent(KeyEvent{script_[nextScripted_].scanCode, script_[nextScripted_].pressed});
    }
}

void HardwareInterrupts::deliverKeys() {
    // Both conditions are read again for each byte, since a handler may mask IRQ 1; what is left
    // stays in the controller. Latching comes before the call so that the handler finds its byte
    // at port 60h.
    while (controller_.pending() && !pic_.masked(1)) {
        controller_.latchNext();
        call(kKeyboard);
    }
}

// A handler at an address that is no callback is real-mode code, which the
// machine cannot run: its calls are dropped.
void HardwareInterrupts::deliverMouseEvents() {
    MouseDriver::EventCall event{};
    while (mouse_.takeEventCall(event)) {
        // Fresh for each event, so nothing a handler leaves in its registers reaches the next
        // call.
        RealModeCallRegs regs{};
        regs.eax = event.ax;
        regs.ebx = event.bx;
        regs.ecx = event.cx;
        regs.edx = event.dx;
        regs.esi = event.si;
        regs.edi = event.di;
        callbacks_.call(event.handler, regs);
    }
}

void HardwareInterrupts::keyEvent(const KeyEvent& event) {
    // A key delivered directly while others wait would overtake them, and one delivered during
    // service() would nest inside a running handler.
    if (vectors_[kKeyboard] != &biosKeyboardHandler || controller_.pending() || inService_) {
        controller_.keyEvent(event);
        return;
    }
    uint8_t bytes[6];
    const unsigned n = scanCodeBytes(event, bytes);
    // Each byte gets its own latch and interrupt 9, as the decoder sees one byte at a time; a key
    // with an E0 prefix takes two rounds.
    for (unsigned i = 0; i < n; ++i) {
        controller_.latch(bytes[i]);
        biosKeyboard();
    }
}

void HardwareInterrupts::biosTimer(uint64_t ticks) {
    uint8_t* bda = memory_.bda();
    // Summed in 64 bits so that the dword cannot wrap before the comparison. From 1800AFh, 3 ticks
    // give 1800B2h, which is stored as 2 with the midnight flag set.
    uint64_t count = loadLe32(bda + kBdaTickCount) + ticks;
    if (count >= kTicksPerDay) {
        count %= kTicksPerDay;
        bda[kBdaMidnight] = 1;
    }
    storeLe32(bda + kBdaTickCount, static_cast<uint32_t>(count));
    // The count is stored first, so a 1Ch handler reads the new value.
    if (vectors_[kUserTick] != &biosReturnHandler) {
        for (uint64_t i = 0; i < ticks; ++i) call(kUserTick);
    }
}

void HardwareInterrupts::biosKeyboard() {
    KeyEvent event;
    if (decoder_.decode(controller_.read_p60(), event)) keyboard_.keyEvent(event);
}

// Results replace only the 16-bit or 8-bit register named; the upper bits keep the caller's
// values. A count of 12345h returns CX = 1 and DX = 2345h. Unknown functions change no register.
void HardwareInterrupts::interrupt1a(RealModeCallRegs& regs) {
    uint8_t* bda = memory_.bda();
    const auto function = static_cast<uint8_t>(regs.eax >> 8);
    service();  // the count as of now, before it is read or set
    switch (function) {
        case 0x00: {
            const uint32_t count = loadLe32(bda + kBdaTickCount);
            regs.ecx = (regs.ecx & 0xFFFF0000u) | (count >> 16);
            regs.edx = (regs.edx & 0xFFFF0000u) | (count & 0xFFFF);
            regs.eax = (regs.eax & 0xFFFFFF00u) | bda[kBdaMidnight];
            // Reading clears the flag, so a midnight is reported to one caller only.
            bda[kBdaMidnight] = 0;
            break;
        }
        case 0x01:
            // The remainder keeps the count below one day: 0018h:00B0h is stored as 0.
            storeLe32(bda + kBdaTickCount, ((regs.ecx & 0xFFFF) << 16 | (regs.edx & 0xFFFF)) % kTicksPerDay);
            bda[kBdaMidnight] = 0;
            break;
        case 0x02:
        case 0x04: {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            if (function == 0x02) {
                regs.ecx = (regs.ecx & 0xFFFF0000u) | uint32_t{bcd(local.tm_hour)} << 8 | bcd(local.tm_min);
                regs.edx = (regs.edx & 0xFFFF0000u) | uint32_t{bcd(local.tm_sec)} << 8;
            } else {
                const int year = local.tm_year + 1900;
                // Century and year are separate BCD bytes: 2024 gives CX = 2024h.
                regs.ecx = (regs.ecx & 0xFFFF0000u) | uint32_t{bcd(year / 100)} << 8 | bcd(year % 100);
                regs.edx = (regs.edx & 0xFFFF0000u) | uint32_t{bcd(local.tm_mon + 1)} << 8 | bcd(local.tm_mday);
            }
            regs.flags &= static_cast<uint16_t>(~kCarryFlag);
            break;
        }
        default:
            break;
    }
}

// Reached when a program's handler chains to the saved vector; being static, it has to find the
// machine itself, and does nothing if there is none.
void HardwareInterrupts::biosTimerHandler() {
    if (EmulatedPc* pc = EmulatedPc::current()) pc->interrupts().biosTimer();
}

void HardwareInterrupts::biosKeyboardHandler() {
    if (EmulatedPc* pc = EmulatedPc::current()) pc->interrupts().biosKeyboard();
}

// Its address is what matters: a slot holding it counts as having no handler of the program's.
void HardwareInterrupts::biosReturnHandler() {}

}  // namespace quorvan::emulated
