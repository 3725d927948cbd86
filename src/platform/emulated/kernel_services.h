// The DOS extender's KERNEL services: AllocSelector, SetSelectorBase,
// GlobalAlloc and GlobalLock.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/descriptor_table.h"
#include "platform/emulated/run_time_heap.h"

namespace quorvan::emulated {

// Holds references, so the descriptor table and the heap must outlive it. Blocks are appended and
// never removed or moved to another index, so a handle, once given, keeps naming the same block
// for the life of this object.
class KernelServices {
public:
    KernelServices(DescriptorTable& descriptors, RunTimeHeap& memory) : descriptors_(descriptors), memory_(memory) {}

    uint16_t allocSelector(uint16_t templateSelector);
    uint16_t setSelectorBase(uint16_t selector, uint32_t base);
    uint16_t globalAlloc(uint16_t flags, uint32_t size);
    void* globalLock(uint16_t handle);

private:
    DescriptorTable& descriptors_;
    RunTimeHeap& memory_;
    std::vector<void*> globalBlocks_;  // handle = index + 1
};

}  // namespace quorvan::emulated
