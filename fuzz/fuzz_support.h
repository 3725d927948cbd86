// Shared set-up of the fuzz targets: one emulated PC, started once, and a
// drawing target that covers exactly a heap block, so that AddressSanitizer
// sees any byte written or read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/library_state.h"
#include "fuzz_input.h"
#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan/machine.h"

namespace quorvan::fuzz {

// The library on a small machine, started once per process.
inline void startOnce() {
    static bool started = [] {
        emulated::MachineConfig config;
        config.videoMemoryMb = 1;
        config.echoConsoleToStdout = false;
        restartLibrary(std::make_unique<emulated::EmulatedPc>(config));
        return true;
    }();
    (void)started;
}

// A drawing target of exactly `size` bytes of heap memory, made the video
// selector. The selector is made once; the bytes are cleared for each input.
struct GuardedTarget {
    static constexpr uint32_t kSize = 4096;
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kSize]};
    uint16_t selector = qv_machine_client_selector(bytes.get(), kSize);
};

inline GuardedTarget& target() {
    static GuardedTarget t;
    std::memset(t.bytes.get(), 0, GuardedTarget::kSize);
    state().videoSelector = t.selector;
    return t;
}

}  // namespace quorvan::fuzz
