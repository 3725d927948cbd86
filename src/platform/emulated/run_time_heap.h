// The run-time heap, with an optional limit on the bytes it hands out.
// Blocks live as long as the machine.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvan::emulated {

class RunTimeHeap {
public:
    RunTimeHeap(bool limited, uint32_t limit) : limited_(limited), limit_(limit) {}

    // Zeroed memory, or null when the limit or the host says no.
    void* allocate(uint32_t size);
    // Zeroed blocks of the kernel's global memory, outside the heap limit.
    void* allocateGlobal(uint32_t size);
    uint64_t used() const { return used_; }

private:
    bool limited_;
    uint32_t limit_;
    uint64_t used_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
};

}  // namespace quorvan::emulated
