// The local descriptor table of the DPMI host: data selectors with a base and
// a limit.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace quorvan::emulated {

struct Descriptor {
    uint32_t base = 0;
    uint32_t limit = 0;  // last reachable offset, after granularity
};

class DescriptorTable {
public:
    // A new selector with base 0 and limit 0, or 0 when the table is full.
    uint16_t allocate() { return allocate(1); }
    // `count` consecutive selectors (the first is returned; each next one is
    // 8 higher), base 0 and limit 0, in the lowest free run of the table; 0
    // when no run is long enough or `count` is 0.
    uint16_t allocate(uint16_t count);
    // Gives a selector back; false for one that is not allocated.
    bool free(uint16_t selector);
    bool setBase(uint16_t selector, uint32_t base);
    // Limits of 1 MB and more are page granular: the low 12 bits read as set.
    bool setLimit(uint16_t selector, uint32_t limit);
    std::optional<Descriptor> find(uint16_t selector) const;
    // The same without a copy, for the per-call selector resolution.
    const Descriptor* lookup(uint16_t selector) const;
    // Changes whenever a selector is allocated or freed or gets a new base
    // or limit, so a resolution remembered under one version still holds.
    uint64_t version() const { return version_; }

private:
    std::optional<size_t> indexOf(uint16_t selector) const;
    std::vector<Descriptor> entries_;  // entry i has selector ((i + 1) << 3) | 7
    std::vector<bool> inUse_;          // beside entries_: false once freed
    uint64_t version_ = 0;
};

}  // namespace quorvan::emulated
