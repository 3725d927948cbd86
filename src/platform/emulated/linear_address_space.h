// The DPMI host's linear address space: ranges of linear addresses, each
// backed by host memory (conventional memory, a mapping of video memory, or a
// buffer of the client's). Ranges may overlap (every mapping of video memory
// lies at its one place in the flat window): an address resolves through the
// range that reaches furthest from it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvan::emulated {

class LinearAddressSpace {
public:
    // Backs [linear, linear + size) with `memory` (a range already known is
    // not added again).
    void add(uint32_t linear, uint8_t* memory, uint32_t size);

    // A fresh 4 KB aligned range of `size` bytes above every range so far
    // (from 40000000h, far above the flat window), backed by `memory`.
    // Returns its linear address, or 0 when the address space is exhausted.
    uint32_t addAnywhere(uint8_t* memory, uint32_t size);

    // Up to `length` bytes from `linear`, cut where the backing range ends.
    std::span<uint8_t> resolve(uint32_t linear, uint64_t length) const;

    // Changes whenever a range is added.
    uint64_t version() const { return ranges_.size(); }

private:
    struct Range {
        uint32_t linear;
        uint32_t size;
        uint8_t* memory;
    };
    std::vector<Range> ranges_;
    uint64_t nextFree_ = 0x40000000;
};

}  // namespace quorvan::emulated
