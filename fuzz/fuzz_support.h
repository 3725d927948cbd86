// Shared set-up of the fuzz targets: one emulated PC, started once, and a
// drawing target that covers exactly a heap block, so that AddressSanitizer
// sees any byte written or read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "frame/library_state.h"
#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan/machine.h"

namespace quorvan::fuzz {

// Reads the input front to back; past its end every value is 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    int16_t int16() {
        uint16_t low = byte();
        return static_cast<int16_t>(low | (uint16_t{byte()} << 8));
    }
    size_t remaining() const { return size_ - at_; }
    const uint8_t* rest() const { return data_ + at_; }
    void skip(size_t n) { at_ += n < remaining() ? n : remaining(); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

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
