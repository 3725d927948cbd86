/*
 * Passes console output, heap requests and the end of the program on to the current platform,
 * which must be set before any call. The ways of ending the program meet in endProgram. Run-time
 * errors print through write first, so a pending Ctrl-Break replaces their exit code with 255.
 */
#include "frame/runtime.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <span>

#include "frame/library_state.h"
#include "platform/platform.h"

namespace quorvan::runtime {

namespace {

constexpr uint16_t kBiosModeOffset = 0x49;

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

void startConsole() {
    Platform& pc = platform();
    uint8_t mode = pc.readBiosDataArea(kBiosModeOffset);
    if (mode > 3 && mode != 7) {
        RealModeCallRegs regs{};
        regs.eax = 0x0003;  // set video mode 3
        pc.videoInterrupt(regs);
    }
    pc.installBreakHandler();
}

void write(std::string_view text) {
    Platform& pc = platform();
    pc.consoleWrite(bytesOf(text));
    if (pc.breakPending()) {
        pc.clearBreak();
        pc.flushKeyboard();
        // Goes straight to the platform, so the break check is not entered again.
        pc.consoleWrite(bytesOf("^C\r\n"));
        endProgram(255);
    }
}

void endProgram(int exitCode) {
    platform().endProgram(exitCode);
    std::abort();  // a platform must not return from ending the program
}

void runError(uint16_t code, const void* caller) {
    // Code addresses are reported as segment:offset relative to the module,
    // the way the run-time has always shown them.
    uintptr_t relative = 0;
    Dl_info info{};
    // A null caller or an address in no loaded module leaves relative at 0, printed as 0001:0000.
    if (caller && dladdr(caller, &info) != 0 && info.dli_fbase) {
        relative = reinterpret_cast<uintptr_t>(caller) - reinterpret_cast<uintptr_t>(info.dli_fbase);
    }
    char line[64];
    // The segment is the upper half plus one: relative 0x12345 prints as 0002:2345.
    std::snprintf(line, sizeof line, "Runtime error %u at %04X:%04X.\r\n", static_cast<unsigned>(code),
                  static_cast<unsigned>(((relative >> 16) + 1) & 0xFFFF),
                  static_cast<unsigned>(relative & 0xFFFF));
    write(line);
    endProgram(code);
}

void* heapAllocate(uint32_t size, const void* caller) {
    if (size == 0) return nullptr;
    void* block = platform().heapAllocate(size);
    // runError does not return, so the result is null only for size 0.
    if (!block) runError(203, caller);
    return block;
}

}  // namespace quorvan::runtime
