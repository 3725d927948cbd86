#include "platform/emulated/emulated_pc.h"

#include <cstdio>
#include <cstdlib>

#include "platform/emulated/vga_timing.h"

namespace quorvan::emulated {

namespace {

EmulatedPc* g_current = nullptr;

}  // namespace

EmulatedPc::EmulatedPc(const MachineConfig& config, std::unique_ptr<TimeSource> time)
    : config_(config),
      time_(time ? std::move(time) : std::make_unique<SteadyTimeSource>()),
      clock_(*time_),
      memory_(config.videoMemoryMb * 1024u * 1024u),
      vga_(memory_.video, memory_.conventional.data()),
      windowTrap_(memory_.views(), vga_),
      bios_(memory_, dac_, crtc_, attribute_, vga_, config.vbeVersion),
      dpmi_(memory_, bios_),
      heap_(config.heapLimited, config.heapLimit),
      kernel_(dpmi_.descriptors(), heap_),
      console_(memory_, config.echoConsoleToStdout),
      keyboard_(memory_, console_),
      timer_(clock_),
      keyboardController_(timer_),
      interrupts_(memory_, timer_, keyboardController_, pic_, keyboard_, mouse_, callbacks_) {
    interrupts_.setKeyScript(config_.keyScript);
    connectDevices();
    // Power-on: the BIOS sets the configured mode.
    dpmi_.setStrict(config.strictDpmi);
    bios_.setModeSetListener([this](bool before) { modeSet(before); });
    bios_.setRegistersRestoredListener([this] { retime(); });
    bios_.setRetraceHooks([this] { waitForRetrace(); }, [this] { return clock_.retraceCount(); });
    bios_.setBiosMode(isSupportedBiosMode(config.biosMode) ? config.biosMode : 3, true);
    retracesSeen_ = clock_.retraceCount();
    g_current = this;
}

EmulatedPc::~EmulatedPc() {
    if (observer_) observer_->machineReleased(*this);
    if (g_current == this) g_current = nullptr;
}

EmulatedPc* EmulatedPc::current() { return g_current; }

void EmulatedPc::modeSet(bool before) {
    if (before) {
        if (observer_) observer_->beforeModeSet(*this);
        return;
    }
    const DisplayState& d = bios_.display();
    // VBE modes at 60 Hz; BIOS modes as their registers time them (70 Hz at
    // 400 and 350 lines, 59.94 Hz at 480).
    if (d.vbeMode != 0) {
        clock_.setTiming(timingForMode(true, d.height));
    } else {
        clock_.setTiming(crtTimingFromRegisters(crtc_, vga_.sequencer, vga_.misc));
    }
    // The mouse driver follows mode sets, as DOS drivers watching
    // interrupt 10h do.
    mouse_.modeChanged(d);
    if (observer_) observer_->afterModeSet(*this);
}

void EmulatedPc::noticeRetrace(bool atWait) {
    if (!observer_) return;
    uint64_t count = clock_.retraceCount();
    if (atWait) {
        waited_ = true;
        lastWaitRetrace_ = count;
    }
    if (count == retracesSeen_) return;
    // A program that paces itself is shown at its waits, so that a frame
    // never catches it halfway through what it changes between two
    // retraces, even when it is held up on its way; one that has not waited
    // for two frames is shown wherever it is.
    if (!atWait && waited_ && count <= lastWaitRetrace_ + kPacedFrames) return;
    retracesSeen_ = count;
    observer_->onRetrace(*this);
}

#ifdef __EMSCRIPTEN__
void EmulatedPc::pollNow(bool wake) {
    if (wake) serviceWake();
    if (interrupts_.armed()) interrupts_.service();
    else if (interrupts_.mouseArmed()) interrupts_.serviceMouse();
}
#endif

void EmulatedPc::serviceWake() {
    wakeRequested_.store(false, std::memory_order_relaxed);
    if (!observer_) return;
    noticeRetrace();
    observer_->onWake(*this);
}

void EmulatedPc::waitForRetrace() {
    pollInterrupts();
    clock_.waitForNextRetrace(realTimePacing_);
    noticeRetrace(true);
    pollInterrupts();
}

void EmulatedPc::delay(uint32_t milliseconds) {
    const uint64_t target = clock_.now() + uint64_t{milliseconds} * 1000000;
    pollInterrupts();
    for (uint64_t now = clock_.now(); now < target; now = clock_.now()) {
        if (target - now >= clock_.framePeriodNs()) {
            waitForRetrace();  // the next retrace comes before the target
        } else {
            time_->sleepUntilNs(time_->nowNs() + (target - now));
            pollInterrupts();
        }
    }
}

void EmulatedPc::keyEvent(const KeyEvent& event) { interrupts_.keyEvent(event); }

void EmulatedPc::mouseEvent(const MouseEvent& event) { mouse_.hostEvent(event); }

bool EmulatedPc::realModeInterrupt(uint8_t vector, RealModeCallRegs& regs) {
    // A keyboard call is where a program waits in its own loop: the BIOS
    // tick count catches up there too.
    if (vector == 0x16) {
        pollInterrupts();
    } else {
        poll();
    }
    if (!vectors_.hasRealMode(vector)) return false;
    VgaWindowTrap::PlainWhileServing plain(windowTrap_);
    vectors_.realMode(vector, regs);
    return true;
}

void EmulatedPc::interrupt10(RealModeCallRegs& regs) {
    const uint8_t function = static_cast<uint8_t>(regs.eax >> 8);
    if (!console_.videoFunction(regs)) bios_.interrupt10(regs);
    // The functions that move the BIOS cursor move the one on the screen.
    if (function == 0x02 || function == 0x05 || function == 0x0E) bios_.placeCursor();
}

void EmulatedPc::interrupt16(RealModeCallRegs& regs) {
    // The keys that come while the program waits pass through its own
    // interrupt 9 handler (which may chain to the BIOS's) before the buffer
    // is looked at again; its timer handlers run there too.
    keyboard_.interrupt16(regs, [this] {
        const bool more = observer_ && observer_->waitForInput(*this);
        interrupts_.service();
        return more;
    });
}

DosBlock EmulatedPc::dpmiAllocateDosMemory(uint16_t paragraphs) { return dpmi_.allocateDosMemory(paragraphs); }

bool EmulatedPc::dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t /*flags*/, uint16_t /*stackWords*/,
                                               RealModeCallRegs& regs) {
    VgaWindowTrap::PlainWhileServing plain(windowTrap_);
    return dpmi_.simulateRealModeInterrupt(vector, regs);
}

uint32_t EmulatedPc::dpmiMapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) {
    return dpmi_.mapPhysicalAddress(physical, size, carry);
}

bool EmulatedPc::dpmiSetSegmentLimit(uint16_t selector, uint32_t limit) { return dpmi_.setSegmentLimit(selector, limit); }

uint8_t EmulatedPc::readBiosDataArea(uint16_t offset) {
    return offset < 0x100 ? memory_.bdaByte(offset) : 0xFF;
}

uint8_t EmulatedPc::inPort(uint16_t port) {
    poll();
    return ports_.read(port);
}

void EmulatedPc::outPort(uint16_t port, uint8_t value) {
    poll();
    ports_.write(port, value);
}

// One look at the clock for a whole string, so that a picture never shows
// half of it.
void EmulatedPc::outPortString(uint16_t port, std::span<const uint8_t> bytes) {
    poll();
    ports_.writeString(port, bytes);
}

void EmulatedPc::inPortString(uint16_t port, std::span<uint8_t> bytes) {
    poll();
    ports_.readString(port, bytes);
}

// Input Status #1 (3BAh, 3DAh): the beam's position from the retrace clock,
// the start of each retrace latched for a polling program. Reading it
// resets the attribute controller's flip-flop.
uint8_t EmulatedPc::read_p3da() {
    attribute_.resetFlipFlop();
    uint8_t status = clock_.readInputStatus1(realTimePacing_);
    noticeRetrace(true);
    return status;
}

void EmulatedPc::write_p3c5(uint8_t value) {
    vga_.sequencer.write_p3c5(value);
    if (vga_.sequencer.index() == VgaSequencer::kMemoryMode) vga_.memory.addressingChanged();
    if (vga_.sequencer.index() == VgaSequencer::kClockingMode) retime();
}

void EmulatedPc::retime() {
    if (bios_.display().vbeMode != 0) return;
    const CrtTiming t = crtTimingFromRegisters(crtc_, vga_.sequencer, vga_.misc);
    const CrtTiming& now = clock_.timing();
    if (t.refreshMilliHz == now.refreshMilliHz && t.totalLines == now.totalLines && t.activeLines == now.activeLines &&
        t.retraceStart == now.retraceStart && t.retraceLines == now.retraceLines)
        return;
    clock_.setTiming(t);
}

void EmulatedPc::write_p3d5(uint8_t value) {
    crtc_.write_p3d5(value);
    // The timing registers: totals, display end, retrace, overflow.
    switch (crtc_.read_p3d4()) {
        case 0x00: case 0x06: case 0x07: case 0x10: case 0x11: case 0x12: retime(); break;
        default: break;
    }
}

void EmulatedPc::write_p3c2(uint8_t value) {
    vga_.misc.write_p3c2(value);
    retime();
}

void EmulatedPc::write_p3cf(uint8_t value) {
    vga_.graphics.write_p3cf(value);
    if (vga_.graphics.index() == VgaGraphicsController::kMiscellaneous) vga_.memory.addressingChanged();
}

void EmulatedPc::endProgram(int exitCode) {
    if (MachineObserver* observer = observer_) {
        observer_ = nullptr;
        observer->beforeProgramEnd(*this, exitCode);
    }
    std::fflush(stdout);
    if (onProgramEnd_) onProgramEnd_(exitCode);
    std::exit(exitCode);
}

std::unique_ptr<EmulatedPc> createDefaultMachine() {
    return std::make_unique<EmulatedPc>(configFromEnvironment(stderr));
}

}  // namespace quorvan::emulated
