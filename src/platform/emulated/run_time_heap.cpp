/*
 * Hands out zeroed blocks owned by blocks_ until the heap is destroyed; only allocate counts them
 * against the limit.
 */
#include "platform/emulated/run_time_heap.h"

#include <new>

namespace quorvan::emulated {

void* RunTimeHeap::allocate(uint32_t size) {
    if (size == 0) return nullptr;
    // used_ has 64 bits, so the sum cannot wrap around the limit.
    if (limited_ && used_ + size > limit_) return nullptr;
    void* block = allocateGlobal(size);
    if (block) used_ += size;
    return block;
}

void* RunTimeHeap::allocateGlobal(uint32_t size) {
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size ? size : 1]());
    if (!block) return nullptr;
    blocks_.push_back(std::move(block));
    return blocks_.back().get();
}

}  // namespace quorvan::emulated
