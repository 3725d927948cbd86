#include "platform/emulated/emulated_pc.h"

#include <cstdio>
#include <cstdlib>

namespace quorvan::emulated {

namespace {

EmulatedPc* g_current = nullptr;

}  // namespace

EmulatedPc::EmulatedPc(const MachineConfig& config, std::unique_ptr<TimeSource> time)
    : config_(config),
      time_(time ? std::move(time) : std::make_unique<SteadyTimeSource>()),
      clock_(*time_),
      memory_(config.videoMemoryMb * 1024u * 1024u),
      bios_(memory_, dac_, crtc_, attribute_, config.vbeVersion),
      dpmi_(memory_, bios_),
      heap_(config.heapLimited, config.heapLimit),
      kernel_(dpmi_.descriptors(), heap_),
      console_(memory_, config.echoConsoleToStdout),
      keyboard_(memory_, console_) {
    // Power-on: the BIOS sets the configured mode.
    dpmi_.setStrict(config.strictDpmi);
    bios_.setModeSetListener([this](bool before) { modeSet(before); });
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
    // VBE modes and the 480-line BIOS modes at 60 Hz, the others at 70 Hz.
    clock_.setTiming(timingForMode(d.kind == DisplayKind::Vbe || d.height == 480, d.height));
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

void EmulatedPc::serviceWake() {
    wakeRequested_.store(false, std::memory_order_relaxed);
    if (!observer_) return;
    noticeRetrace();
    observer_->onWake(*this);
}

void EmulatedPc::waitForRetrace() {
    poll();
    clock_.waitForNextRetrace(realTimePacing_);
    noticeRetrace(true);
}

void EmulatedPc::keyEvent(const KeyEvent& event) { keyboard_.keyEvent(event); }

void EmulatedPc::mouseEvent(const MouseEvent& event) { mouse_.hostEvent(event); }

bool EmulatedPc::realModeInterrupt(uint8_t vector, RealModeCallRegs& regs) {
    poll();
    switch (vector) {
        case 0x10: bios_.interrupt10(regs); return true;
        case 0x16:
            keyboard_.interrupt16(regs, [this] { return observer_ && observer_->waitForInput(*this); });
            return true;
        case 0x33: mouse_.interrupt33(regs); return true;
        default: return false;
    }
}

DosBlock EmulatedPc::dpmiAllocateDosMemory(uint16_t paragraphs) { return dpmi_.allocateDosMemory(paragraphs); }

bool EmulatedPc::dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t /*flags*/, uint16_t /*stackWords*/,
                                               RealModeCallRegs& regs) {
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
    return readPort(port);
}

void EmulatedPc::outPort(uint16_t port, uint8_t value) {
    poll();
    writePort(port, value);
}

// One look at the clock for a whole string, so that a picture never shows
// half of it.
void EmulatedPc::outPortString(uint16_t port, std::span<const uint8_t> bytes) {
    poll();
    for (uint8_t b : bytes) writePort(port, b);
}

void EmulatedPc::inPortString(uint16_t port, std::span<uint8_t> bytes) {
    poll();
    for (uint8_t& b : bytes) b = readPort(port);
}

uint8_t EmulatedPc::readPort(uint16_t port) {
    switch (port) {
        case 0x3C6: return dac_.read_p3c6();
        case 0x3C7: return dac_.read_p3c7();
        case 0x3C8: return dac_.read_p3c8();
        case 0x3C9: return dac_.read_p3c9();
        case 0x3B4: case 0x3D4: return crtc_.read_p3d4();
        case 0x3B5: case 0x3D5: return crtc_.read_p3d5();
        case 0x3C0: return attribute_.read_p3c0();
        case 0x3C1: return attribute_.read_p3c1();
        case 0x3BA: case 0x3DA: {
            // Input Status #1: the beam's position from the retrace clock,
            // the start of each retrace latched for a polling program.
            // Reading it resets the attribute controller's flip-flop.
            attribute_.resetFlipFlop();
            uint8_t status = clock_.readInputStatus1(realTimePacing_);
            noticeRetrace(true);
            return status;
        }
        default: return 0xFF;
    }
}

// Keep in step with readPort and writePort.
bool EmulatedPc::hasPort(uint16_t port) {
    switch (port) {
        case 0x3C0: case 0x3C1: case 0x3C6: case 0x3C7: case 0x3C8: case 0x3C9:
        case 0x3B4: case 0x3B5: case 0x3BA: case 0x3D4: case 0x3D5: case 0x3DA: return true;
        default: return false;
    }
}

void EmulatedPc::writePort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C0: attribute_.write_p3c0(value); break;
        case 0x3C6: dac_.write_p3c6(value); break;
        case 0x3C7: dac_.write_p3c7(value); break;
        case 0x3C8: dac_.write_p3c8(value); break;
        case 0x3C9: dac_.write_p3c9(value); break;
        case 0x3B4: case 0x3D4: crtc_.write_p3d4(value); break;
        case 0x3B5: case 0x3D5: crtc_.write_p3d5(value); break;
        default: break;
    }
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
