/*
 * Keeps ranges in the order they were added and scans them all on each lookup. A resolved span
 * stays within one range, so a caller with a longer block resolves again from where the span
 * ended.
 */
#include "platform/emulated/linear_address_space.h"

#include <algorithm>

namespace quorvan::emulated {

void LinearAddressSpace::add(uint32_t linear, uint8_t* memory, uint32_t size) {
    for (const Range& range : ranges_) {
        if (range.linear == linear && range.size == size && range.memory == memory) return;
    }
    ranges_.push_back({linear, size, memory});
}

uint32_t LinearAddressSpace::addAnywhere(uint8_t* memory, uint32_t size) {
    constexpr uint64_t kPage = 4096;
    uint64_t start = nextFree_;
    // Rounds up to whole pages and adds one left unbacked: 1 byte at 40000000h puts the next range
    // at 40002000h.
    uint64_t end = start + ((uint64_t{size} + kPage - 1) / kPage + 1) * kPage;  // one guard page
    if (end > 0xFFFFF000ull) return 0;
    nextFree_ = end;
    add(static_cast<uint32_t>(start), memory, size);
    return static_cast<uint32_t>(start);
}

std::span<uint8_t> LinearAddressSpace::resolve(uint32_t linear, uint64_t length) const {
    std::span<uint8_t> longest;
    for (const Range& range : ranges_) {
        if (linear >= range.linear && uint64_t{linear} < uint64_t{range.linear} + range.size) {
            uint64_t offset = linear - range.linear;
            uint64_t available = range.size - offset;
            if (available > longest.size()) longest = {range.memory + offset, static_cast<size_t>(available)};
        }
    }
    // With no range holding the address, this is an empty span.
    return longest.first(static_cast<size_t>(std::min<uint64_t>(length, longest.size())));
}

}  // namespace quorvan::emulated
