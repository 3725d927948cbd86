/*
 * Passes platform calls on to the wrapped platform and appends a record of them to one list, in
 * the order they were made. Calls are logged before they are forwarded, so one that throws or ends
 * the program is still in the list; port reads are the exception, because their value is known
 * only afterwards. Tests read the list whole or through the two filters, which return copies.
 */
#include "support/recording_platform.h"

#include <cstdlib>

namespace quorvan {

// The name must match the logged one exactly; an operation that is never logged gives an empty
// list, just like one that was not called.
std::vector<PlatformCall> RecordingPlatform::callsOf(const std::string& operation) const {
    std::vector<PlatformCall> out;
    for (const PlatformCall& c : calls_) {
        if (c.operation == operation) out.push_back(c);
    }
    return out;
}

std::vector<PlatformCall> RecordingPlatform::portAccesses() const {
    std::vector<PlatformCall> out;
    for (const PlatformCall& c : calls_) {
        if (c.operation == "in" || c.operation == "out") out.push_back(c);
    }
    return out;
}

DosBlock RecordingPlatform::dpmiAllocateDosMemory(uint16_t paragraphs) {
    log("dpmi0100", paragraphs);
    return inner_->dpmiAllocateDosMemory(paragraphs);
}

bool RecordingPlatform::dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t flags, uint16_t stackWords,
                                                      RealModeCallRegs& regs) {
    // The registers are passed by reference and can come back changed, so EAX is logged as the
    // caller set it. The dpmi names carry the DPMI function number.
    log("dpmi0300", vector, regs.eax);
    return inner_->dpmiSimulateRealModeInterrupt(vector, flags, stackWords, regs);
}

uint32_t RecordingPlatform::dpmiMapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) {
    log("dpmi0800", physical, size);
    return inner_->dpmiMapPhysicalAddress(physical, size, carry);
}

bool RecordingPlatform::dpmiSetSegmentLimit(uint16_t selector, uint32_t limit) {
    log("dpmi0008", selector, limit);
    return inner_->dpmiSetSegmentLimit(selector, limit);
}

void RecordingPlatform::disableInterrupts() {
    log("cli");
    inner_->disableInterrupts();
}

void RecordingPlatform::enableInterrupts() {
    log("sti");
    inner_->enableInterrupts();
}

uint16_t RecordingPlatform::allocSelector(uint16_t templateSelector) {
    log("AllocSelector", templateSelector);
    return inner_->allocSelector(templateSelector);
}

uint16_t RecordingPlatform::setSelectorBase(uint16_t selector, uint32_t base) {
    log("SetSelectorBase", selector, base);
    return inner_->setSelectorBase(selector, base);
}

uint16_t RecordingPlatform::globalAlloc(uint16_t flags, uint32_t size) {
    log("GlobalAlloc", flags, size);
    return inner_->globalAlloc(flags, size);
}

void* RecordingPlatform::globalLock(uint16_t handle) {
    log("GlobalLock", handle);
    return inner_->globalLock(handle);
}

void RecordingPlatform::videoInterrupt(RealModeCallRegs& regs) {
    // Only AX and BX are kept: an EAX of 0x12344F02 is logged as 0x4F02.
    log("int10", regs.eax & 0xFFFF, regs.ebx & 0xFFFF);
    inner_->videoInterrupt(regs);
}

uint8_t RecordingPlatform::readBiosDataArea(uint16_t offset) {
    log("bda", offset);
    return inner_->readBiosDataArea(offset);
}

uint8_t RecordingPlatform::inPort(uint16_t port) {
    uint8_t value = inner_->inPort(port);
    log("in", port, value);
    return value;
}

void RecordingPlatform::outPort(uint16_t port, uint8_t value) {
    log("out", port, value);
    inner_->outPort(port, value);
}

void RecordingPlatform::outPortString(uint16_t port, std::span<const uint8_t> bytes) {
    // One record a byte makes a string write look the same in the log as single writes, while the
    // inner platform still gets one call. An empty span logs nothing but is forwarded.
    for (uint8_t b : bytes) log("out", port, b);
    inner_->outPortString(port, bytes);
}

void RecordingPlatform::inPortString(uint16_t port, std::span<uint8_t> bytes) {
    // The bytes must be read before they can be logged.
    inner_->inPortString(port, bytes);
    for (uint8_t b : bytes) log("in", port, b);
}

std::span<uint8_t> RecordingPlatform::resolveSelector(uint16_t selector) {
    log("resolve", selector);
    return inner_->resolveSelector(selector);
}

void RecordingPlatform::installBreakHandler() {
    log("installBreakHandler");
    inner_->installBreakHandler();
}

void RecordingPlatform::consoleWrite(std::span<const uint8_t> bytes) {
    // Only the length is logged; the text has to be read from the console of the inner machine.
    log("console", static_cast<uint32_t>(bytes.size()));
    inner_->consoleWrite(bytes);
}

// Forwarded without a record, so polling for a break does not show up in the call order.
bool RecordingPlatform::breakPending() { return inner_->breakPending(); }

void RecordingPlatform::clearBreak() {
    log("clearBreak");
    inner_->clearBreak();
}

void RecordingPlatform::flushKeyboard() {
    log("flushKeyboard");
    inner_->flushKeyboard();
}

void RecordingPlatform::endProgram(int exitCode) {
    log("endProgram", static_cast<uint32_t>(exitCode));
    inner_->endProgram(exitCode);
    // Tests install an end handler that throws, and that exception passes through here with the
    // call already logged. The abort keeps the noreturn promise if the inner call does return.
    std::abort();
}

int RecordingPlatform::fileOpen(const char* name) {
    log("fileOpen");
    return inner_->fileOpen(name);
}

bool RecordingPlatform::fileSeek(int handle, uint32_t position) {
    log("fileSeek", static_cast<uint32_t>(handle), position);
    return inner_->fileSeek(handle, position);
}

uint32_t RecordingPlatform::fileRead(int handle, std::span<uint8_t> bytes) {
    // The second value is the size asked for, not the number of bytes read.
    log("fileRead", static_cast<uint32_t>(handle), static_cast<uint32_t>(bytes.size()));
    return inner_->fileRead(handle, bytes);
}

void RecordingPlatform::fileClose(int handle) {
    log("fileClose", static_cast<uint32_t>(handle));
    inner_->fileClose(handle);
}

void* RecordingPlatform::heapAllocate(uint32_t size) {
    log("heapAllocate", size);
    return inner_->heapAllocate(size);
}

}  // namespace quorvan
