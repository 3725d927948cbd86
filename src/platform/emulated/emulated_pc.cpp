#include "platform/emulated/emulated_pc.h"

#include <cstdio>
#include <cstdlib>

namespace quorvan::emulated {

namespace {

EmulatedPc* g_current = nullptr;

}  // namespace

EmulatedPc::EmulatedPc(const MachineConfig& config)
    : config_(config),
      memory_(config.videoMemoryMb * 1024u * 1024u),
      bios_(memory_, dac_, crtc_, config.vbeVersion),
      dpmi_(memory_, bios_),
      heap_(config.heapLimited, config.heapLimit),
      kernel_(dpmi_.descriptors(), heap_),
      console_(memory_, config.echoConsoleToStdout) {
    // Power-on: the BIOS sets the configured mode.
    bios_.setBiosMode(isSupportedBiosMode(config.biosMode) ? config.biosMode : 3, true);
    g_current = this;
}

EmulatedPc::~EmulatedPc() {
    if (g_current == this) g_current = nullptr;
}

EmulatedPc* EmulatedPc::current() { return g_current; }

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
    switch (port) {
        case 0x3C6: return dac_.read_p3c6();
        case 0x3C7: return dac_.read_p3c7();
        case 0x3C8: return dac_.read_p3c8();
        case 0x3C9: return dac_.read_p3c9();
        case 0x3B4: case 0x3D4: return crtc_.read_p3d4();
        case 0x3B5: case 0x3D5: return crtc_.read_p3d5();
        case 0x3BA: case 0x3DA:
            // Input Status #1: vertical retrace and display enable alternate.
            retraceToggle_ = !retraceToggle_;
            return retraceToggle_ ? 0x09 : 0x00;
        default: return 0xFF;
    }
}

void EmulatedPc::outPort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C6: dac_.write_p3c6(value); break;
        case 0x3C7: dac_.write_p3c7(value); break;
        case 0x3C8: dac_.write_p3c8(value); break;
        case 0x3C9: dac_.write_p3c9(value); break;
        case 0x3B4: case 0x3D4: crtc_.write_p3d4(value); break;
        case 0x3B5: case 0x3D5: crtc_.write_p3d5(value); break;
        default: break;
    }
}

void EmulatedPc::outPortString(uint16_t port, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) outPort(port, b);
}

void EmulatedPc::inPortString(uint16_t port, std::span<uint8_t> bytes) {
    for (uint8_t& b : bytes) b = inPort(port);
}

void EmulatedPc::endProgram(int exitCode) {
    std::fflush(stdout);
    if (onProgramEnd_) onProgramEnd_(exitCode);
    std::exit(exitCode);
}

std::unique_ptr<Platform> createDefaultMachine() {
    return std::make_unique<EmulatedPc>(configFromEnvironment(stderr));
}

}  // namespace quorvan::emulated
