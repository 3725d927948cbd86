// A platform that forwards every call to another and logs it, so that tests
// can check call order, port sequences and the absence of port access.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quorvan {

struct PlatformCall {
    std::string operation;  // "out", "in", "int10", "dpmi0300", ...
    uint32_t a = 0;         // port, function (AX), selector, ...
    uint32_t b = 0;         // value, size, ...
};

class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(std::unique_ptr<Platform> inner) : inner_(std::move(inner)) {}

    Platform& inner() { return *inner_; }
    std::vector<PlatformCall>& calls() { return calls_; }
    // Calls of one operation, in order.
    std::vector<PlatformCall> callsOf(const std::string& operation) const;
    // Port accesses only ("in" and "out"; strings logged byte by byte).
    std::vector<PlatformCall> portAccesses() const;

    DosBlock dpmiAllocateDosMemory(uint16_t paragraphs) override;
    bool dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t flags, uint16_t stackWords,
                                       RealModeCallRegs& regs) override;
    uint32_t dpmiMapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) override;
    bool dpmiSetSegmentLimit(uint16_t selector, uint32_t limit) override;
    void disableInterrupts() override;
    void enableInterrupts() override;
    uint16_t allocSelector(uint16_t templateSelector) override;
    uint16_t setSelectorBase(uint16_t selector, uint32_t base) override;
    uint16_t globalAlloc(uint16_t flags, uint32_t size) override;
    void* globalLock(uint16_t handle) override;
    void videoInterrupt(RealModeCallRegs& regs) override;
    uint8_t readBiosDataArea(uint16_t offset) override;
    uint8_t inPort(uint16_t port) override;
    void outPort(uint16_t port, uint8_t value) override;
    void outPortString(uint16_t port, std::span<const uint8_t> bytes) override;
    void inPortString(uint16_t port, std::span<uint8_t> bytes) override;
    std::span<uint8_t> resolveSelector(uint16_t selector) override;
    void installBreakHandler() override;
    void consoleWrite(std::span<const uint8_t> bytes) override;
    bool breakPending() override;
    void clearBreak() override;
    void flushKeyboard() override;
    [[noreturn]] void endProgram(int exitCode) override;
    int fileOpen(const char* name) override;
    bool fileSeek(int handle, uint32_t position) override;
    uint32_t fileRead(int handle, std::span<uint8_t> bytes) override;
    void fileClose(int handle) override;
    void* heapAllocate(uint32_t size) override;

private:
    void log(const char* operation, uint32_t a = 0, uint32_t b = 0) { calls_.push_back({operation, a, b}); }

    std::unique_ptr<Platform> inner_;
    std::vector<PlatformCall> calls_;
};

}  // namespace quorvan
