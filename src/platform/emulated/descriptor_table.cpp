#include "platform/emulated/descriptor_table.h"

namespace quorvan::emulated {

namespace {

constexpr uint16_t kLdtUserBits = 0x0007;  // table indicator LDT, privilege 3
constexpr size_t kMaxDescriptors = 8191;

}  // namespace

uint16_t DescriptorTable::allocate() {
    if (entries_.size() >= kMaxDescriptors) return 0;
    entries_.push_back({});
    return static_cast<uint16_t>((entries_.size() << 3) | kLdtUserBits);
}

std::optional<size_t> DescriptorTable::indexOf(uint16_t selector) const {
    if ((selector & kLdtUserBits) != kLdtUserBits) return std::nullopt;
    size_t index = selector >> 3;
    if (index == 0 || index > entries_.size()) return std::nullopt;
    return index - 1;
}

bool DescriptorTable::setBase(uint16_t selector, uint32_t base) {
    std::optional<size_t> i = indexOf(selector);
    if (!i) return false;
    entries_[*i].base = base;
    return true;
}

bool DescriptorTable::setLimit(uint16_t selector, uint32_t limit) {
    std::optional<size_t> i = indexOf(selector);
    if (!i) return false;
    entries_[*i].limit = limit >= 0x100000 ? (limit | 0xFFF) : limit;
    return true;
}

std::optional<Descriptor> DescriptorTable::find(uint16_t selector) const {
    const Descriptor* d = lookup(selector);
    return d ? std::optional<Descriptor>(*d) : std::nullopt;
}

const Descriptor* DescriptorTable::lookup(uint16_t selector) const {
    std::optional<size_t> i = indexOf(selector);
    return i ? &entries_[*i] : nullptr;
}

}  // namespace quorvan::emulated
