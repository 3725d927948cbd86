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
    connectDevices();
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
    if (!vectors_.hasRealMode(vector)) return false;
    vectors_.realMode(vector, regs);
    return true;
}

void EmulatedPc::interrupt16(RealModeCallRegs& regs) {
    keyboard_.interrupt16(regs, [this] { return observer_ && observer_->waitForInput(*this); });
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
