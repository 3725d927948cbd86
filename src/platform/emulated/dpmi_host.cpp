#include "platform/emulated/dpmi_host.h"

namespace quorvan::emulated {

DpmiHost::DpmiHost(PhysicalMemory& memory, VideoBios& bios) : memory_(memory), bios_(bios) {
    // The first megabyte is mapped one to one, as under every DOS extender.
    linear_.add(0, memory_.conventional.data(), kConventionalSize);
}

DosBlock DpmiHost::allocateDosMemory(uint16_t paragraphs) {
    if (paragraphs == 0 || uint32_t{nextSegment_} + paragraphs > kArenaEnd) return {};
    uint16_t selector = descriptors_.allocate();
    if (selector == 0) return {};
    uint16_t segment = nextSegment_;
    nextSegment_ = static_cast<uint16_t>(nextSegment_ + paragraphs);
    descriptors_.setBase(selector, uint32_t{segment} << 4);
    descriptors_.setLimit(selector, uint32_t{paragraphs} * 16 - 1);
    return {true, segment, selector};
}

bool DpmiHost::simulateRealModeInterrupt(uint8_t vector, RealModeCallRegs& regs) {
    if (vector != 0x10) return true;  // no other real-mode handler does anything here
    bios_.interrupt10(regs);
    return true;
}

uint32_t DpmiHost::mapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) {
    carry = true;
    uint64_t videoEnd = uint64_t{kVideoMemoryPhysical} + memory_.video.size();
    if (size == 0 || physical < kVideoMemoryPhysical || uint64_t{physical} + size > videoEnd) {
        return physical;  // BX:CX unchanged
    }
    // Mappings are page granular: the whole last page is mapped too, as far
    // as video memory reaches.
    uint32_t offset = physical - kVideoMemoryPhysical;
    uint64_t mapped = (uint64_t{size} + 0xFFF) & ~uint64_t{0xFFF};
    if (offset + mapped > memory_.video.size()) mapped = memory_.video.size() - offset;
    uint32_t linear = linear_.addAnywhere(memory_.video.data() + offset, static_cast<uint32_t>(mapped));
    if (linear == 0) return physical;
    carry = false;
    return linear;
}

bool DpmiHost::setSegmentLimit(uint16_t selector, uint32_t limit, uint16_t* error) {
    auto fail = [&](uint16_t code) {
        if (error) *error = code;
        return false;
    };
    if (!descriptors_.lookup(selector)) return fail(kDpmiInvalidSelector);
    if (strict_ && limit >= 0x100000 && (limit & 0xFFF) != 0xFFF) return fail(kDpmiInvalidValue);
    return descriptors_.setLimit(selector, limit);
}

uint16_t DpmiHost::selectorForClientMemory(void* memory, uint32_t size) {
    if (!memory || size == 0) return 0;
    uint32_t linear = linear_.addAnywhere(static_cast<uint8_t*>(memory), size);
    if (linear == 0) return 0;
    uint16_t selector = descriptors_.allocate();
    if (selector == 0) return 0;
    descriptors_.setBase(selector, linear);
    descriptors_.setLimit(selector, size - 1);
    // A limit of 1 MB or more is page granular; the address space still ends
    // the selector's memory where the buffer ends.
    return selector;
}

std::span<uint8_t> DpmiHost::resolve(uint16_t selector) const {
    const Descriptor* d = descriptors_.lookup(selector);
    if (!d) return {};
    return linear_.resolve(d->base, uint64_t{d->limit} + 1);
}

}  // namespace quorvan::emulated
