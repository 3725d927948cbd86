// Interrupts 08h (timer), 09h (keyboard) and 1Ch (user tick) as a program
// installs C functions for them, and the BIOS handlers they start with.
//
// Handlers run on the program's thread at safe points only: every entry into
// the machine (library calls, port and interrupt calls, kbhit, waits)
// services what has come due since the last one, one interrupt at a time,
// never nested and never concurrently with the program. So a handler runs at
// most one safe point late; ticks that fell between two safe points are all
// delivered at the second, in order (up to kMaxBacklog of them; the rest are
// lost, as a PIC loses interrupts that it cannot raise).
//
// The BIOS's interrupt 8 counts ticks in the BIOS data area (0040:006Ch, a
// dword, with the midnight flag at 0040:0070h after 1800B0h ticks) and calls
// interrupt 1Ch; its interrupt 9 reads port 60h into the keyboard buffer. A
// program's handler that chains to the old vector gets exactly that.
//
// The mouse driver's event handler (int 33h 0Ch) is called at the same safe
// points, after the timer and the keyboard, through the real-mode callback
// its address names.
//
// A key script (QUORVAN_KEYS) plays keys at the program's own ticks: entry
// N:code goes in right after the N-th tick at which a timer handler of the
// program's (08h or 1Ch) ran, before the next one, so a program that counts
// its ticks sees it at the same count in every run, however it is scheduled.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/emulated/bios_keyboard.h"
#include "platform/emulated/interrupt_controller.h"
#include "platform/emulated/interval_timer.h"
#include "platform/emulated/keyboard_controller.h"
#include "platform/emulated/machine_config.h"
#include "platform/emulated/mouse_driver.h"
#include "platform/emulated/physical_memory.h"
#include "platform/emulated/real_mode_callbacks.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

inline constexpr uint16_t kBdaTickCount = 0x6C;   // dword: timer ticks since midnight
inline constexpr uint16_t kBdaMidnight = 0x70;    // nonzero: midnight has passed
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

class HardwareInterrupts {
public:
    using Handler = void (*)();
    static constexpr uint64_t kMaxBacklog = 65536;

    HardwareInterrupts(PhysicalMemory& memory, IntervalTimer& timer, KeyboardController& controller,
                       InterruptController& pic, BiosKeyboard& keyboard, MouseDriver& mouse,
                       const RealModeCallbacks& callbacks);

    // The handler of `vector`: the program's, or the BIOS's for 08h, 09h and
    // 1Ch, a handler that returns at once for the others. Null restores the
    // BIOS's.
    Handler vector(uint8_t vector) const { return vectors_[vector]; }
    void setVector(uint8_t vector, Handler handler);
    // Whether the program has a handler of its own on 08h, 09h or 1Ch, or a
    // key script is left to play: every safe point then looks at the clock.
    bool armed() const { return armed_ || nextScripted_ < script_.size(); }
    // Whether the mouse driver has an event handler to call: safe points
    // then look at its calls, without the clock.
    bool mouseArmed() const { return mouse_.hasEventHandler(); }

    // Keys to play at the program's ticks, in the order given.
    void setKeyScript(std::vector<ScriptedKey> script);

    // A safe point: runs the interrupts that have come due.
    void service();
    // A safe point for the mouse event handler only.
    void serviceMouse();
    // A host key: straight into the BIOS when it owns interrupt 9 (and
    // nothing waits before it), else queued for the next safe point.
    void keyEvent(const KeyEvent& event);

    // Interrupt 1Ah: 00h CX:DX = tick count, AL = midnight flag (cleared);
    // 01h sets the count from CX:DX; 02h/04h the host's time and date (BCD).
    void interrupt1a(RealModeCallRegs& regs);

    // The BIOS's handlers, as the vector table holds them: they act on the
    // current machine.
    static void biosTimerHandler();
    static void biosKeyboardHandler();
    static void biosReturnHandler();

    // What they do.
    void biosTimer(uint64_t ticks = 1);
    void biosKeyboard();

private:
    void call(uint8_t vector);
    bool programTimer() const;
    void timerTick();
    void playScript();
    void deliverKeys();
    void deliverMouseEvents();

    PhysicalMemory& memory_;
    IntervalTimer& timer_;
    KeyboardController& controller_;
    InterruptController& pic_;
    BiosKeyboard& keyboard_;
    MouseDriver& mouse_;
    const RealModeCallbacks& callbacks_;
    std::vector<ScriptedKey> script_;
    size_t nextScripted_ = 0;
    uint64_t programTicks_ = 0;  // ticks at which a timer handler of the program's ran
    ScanCodeDecoder decoder_;
    std::array<Handler, 256> vectors_{};
    bool armed_ = false;
    bool inService_ = false;
    uint64_t ticksDelivered_ = 0;
};

}  // namespace quorvan::emulated
