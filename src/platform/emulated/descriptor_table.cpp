/*
 * Hands out selectors from a growing table and keeps a base and limit for each. Every access goes
 * through one check that turns a selector into an index, and each change raises the version so
 * that remembered resolutions expire.
 */
#include "platform/emulated/descriptor_table.h"

namespace quorvan::emulated {

namespace {

constexpr uint16_t kLdtUserBits = 0x0007;  // table indicator LDT, privilege 3
constexpr size_t kMaxDescriptors = 8191;

}  // namespace

uint16_t DescriptorTable::allocate(uint16_t count) {
    if (count == 0 || count > kMaxDescriptors) return 0;
    // First fit among freed entries; a run may end at the table's end and
    // grow it.
    size_t runStart = 0;
    size_t runLength = 0;
    // With three entries of which only the middle one is free, a request for two restarts the run
    // at index 3, grows the table to five entries and returns 27h.
    for (size_t i = 0; i < entries_.size() && runLength < count; ++i) {
        if (inUse_[i]) {
            runStart = i + 1;
            runLength = 0;
        } else {
            ++runLength;
        }
    }
    if (runStart + count > kMaxDescriptors) return 0;
    if (runStart + count > entries_.size()) {
        entries_.resize(runStart + count);
        inUse_.resize(runStart + count, false);
    }
    ++version_;
    for (size_t i = runStart; i < runStart + count; ++i) {
        entries_[i] = {};
        inUse_[i] = true;
    }
    return static_cast<uint16_t>(((runStart + 1) << 3) | kLdtUserBits);
}

bool DescriptorTable::free(uint16_t selector) {
    std::optional<size_t> i = indexOf(selector);
    if (!i) return false;
    // The old base and limit stay in the entry but cannot be reached, and allocate clears them
    // before reuse.
    inUse_[*i] = false;
    ++version_;
    return true;
}

std::optional<size_t> DescriptorTable::indexOf(uint16_t selector) const {
    if ((selector & kLdtUserBits) != kLdtUserBits) return std::nullopt;
    size_t index = selector >> 3;
    // Index 0 is the null descriptor, so 07h is refused and 0Fh is the first entry.
    if (index == 0 || index > entries_.size() || !inUse_[index - 1]) return std::nullopt;
    return index - 1;
}

bool DescriptorTable::setBase(uint16_t selector, uint32_t base) {
    std::optional<size_t> i = indexOf(selector);
    if (!i) return false;
    entries_[*i].base = base;
    ++version_;
    return true;
}

bool DescriptorTable::setLimit(uint16_t selector, uint32_t limit) {
    std::optional<size_t> i = indexOf(selector);
    if (!i) return false;
    // For example, 123456h is stored as 123FFFh.
    entries_[*i].limit = limit >= 0x100000 ? (limit | 0xFFF) : limit;
    ++version_;
    return true;
}

std::optional<Descriptor> DescriptorTable::find(uint16_t selector) const {
    const Descriptor* d = lookup(selector);
    return d ? std::optional<Descriptor>(*d) : std::nullopt;
}

// The pointer goes stale when a later allocate grows the vector.
const Descriptor* DescriptorTable::lookup(uint16_t selector) const {
    std::optional<size_t> i = indexOf(selector);
    return i ? &entries_[*i] : nullptr;
}

}  // namespace quorvan::emulated
