/*
 * Keeps the DPMI host's memory bookkeeping: DOS blocks, descriptors and the linear address space.
 * A selector leads through the descriptor table to a linear base and limit, and the linear space
 * leads from there to host memory. DOS blocks, segment selectors and client buffers therefore all
 * end in a descriptor, and physical mappings add linear ranges for descriptors to point into.
 */
#include "platform/emulated/dpmi_host.h"

#include <algorithm>
#include <cstddef>

namespace quorvan::emulated {

DpmiHost::DpmiHost(PhysicalMemory& memory, VideoBios& bios) : memory_(memory), bios_(bios) {
    // The first megabyte is mapped one to one, as under every DOS extender.
    linear_.add(0, memory_.conventional.data(), kConventionalSize);
}

// First fit between the blocks handed out so far.
DosBlock DpmiHost::allocateDosMemory(uint16_t paragraphs) {
    if (paragraphs == 0) return {};
    uint32_t segment = kArenaStart;
    size_t position = 0;
    for (; position < dosBlocks_.size(); ++position) {
        const DosMemoryBlock& block = dosBlocks_[position];
        // The list is sorted by segment and its blocks never overlap, so this difference is the
        // free gap before the block and can't go negative. With the previous block ending at 2000h
        // and this one starting at 2100h, requests of up to 100h paragraphs fit.
        if (block.segment - segment >= paragraphs) break;
        segment = uint32_t{block.segment} + block.paragraphs;
    }
    if (segment + paragraphs > kArenaEnd) return {};
    uint16_t selector = descriptors_.allocate();
    if (selector == 0) return {};
    descriptors_.setBase(selector, segment << 4);
    descriptors_.setLimit(selector, uint32_t{paragraphs} * 16 - 1);
    auto start = static_cast<uint16_t>(segment);
    // Inserting where the search stopped keeps the list sorted, which resizing and the
    // largest-block search also rely on.
    dosBlocks_.insert(dosBlocks_.begin() + static_cast<std::ptrdiff_t>(position), {start, paragraphs, selector});
    return {true, start, selector};
}

bool DpmiHost::freeDosMemory(uint16_t selector) {
    for (auto block = dosBlocks_.begin(); block != dosBlocks_.end(); ++block) {
        if (block->selector != selector) continue;
        descriptors_.free(selector);
        dosBlocks_.erase(block);
        return true;
    }
    return false;
}

// Resizes in place only, so segment, selector and base stay valid. An unknown selector gives error
// 0009h and leaves `largest` untouched.
bool DpmiHost::resizeDosMemory(uint16_t selector, uint16_t paragraphs, uint16_t& largest, uint16_t& error) {
    for (size_t i = 0; i < dosBlocks_.size(); ++i) {
        DosMemoryBlock& block = dosBlocks_[i];
        if (block.selector != selector) continue;
        const uint32_t end = i + 1 < dosBlocks_.size() ? dosBlocks_[i + 1].segment : kArenaEnd;
        // Counts the block's own paragraphs as well as the gap behind it, so it is the largest
        // size the block can take here.
        const uint32_t room = end - block.segment;
        if (paragraphs == 0 || paragraphs > room) {
            largest = static_cast<uint16_t>(room);
            error = 0x0008;
            return false;
        }
        block.paragraphs = paragraphs;
        descriptors_.setLimit(selector, uint32_t{paragraphs} * 16 - 1);
        return true;
    }
    error = 0x0009;
    return false;
}

uint16_t DpmiHost::largestDosBlock() const {
    uint32_t largest = 0;
    uint32_t segment = kArenaStart;
    for (const DosMemoryBlock& block : dosBlocks_) {
        largest = std::max<uint32_t>(largest, block.segment - segment);
        segment = uint32_t{block.segment} + block.paragraphs;
    }
    // The last candidate is the space behind the final block, or the whole arena when no block
    // exists.
    return static_cast<uint16_t>(std::max<uint32_t>(largest, kArenaEnd - segment));
}

// Each segment gets one selector, remembered and returned again on later requests. Segment A000h
// gets base A0000h and a 64 KB reach.
uint16_t DpmiHost::segmentDescriptor(uint16_t segment) {
    auto known = segmentSelectors_.find(segment);
    if (known != segmentSelectors_.end()) return known->second;
    uint16_t selector = descriptors_.allocate();
    if (selector == 0) return 0;
    descriptors_.setBase(selector, uint32_t{segment} << 4);
    descriptors_.setLimit(selector, 0xFFFF);
    segmentSelectors_[segment] = selector;
    return selector;
}

// Selectors that belong to a DOS block or a segment are refused: once freed they could be
// allocated again while those records still named them.
bool DpmiHost::freeDescriptor(uint16_t selector) {
    for (const DosMemoryBlock& block : dosBlocks_) {
        if (block.selector == selector) return false;
    }
    for (const auto& [segment, owned] : segmentSelectors_) {
        if (owned == selector) return false;
    }
    return descriptors_.free(selector);
}

bool DpmiHost::simulateRealModeInterrupt(uint8_t vector, RealModeCallRegs& regs) {
    if (vector != 0x10) return true;  // no other real-mode handler does anything here
    bios_.interrupt10(regs);
    return true;
}

uint32_t DpmiHost::mapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) {
    carry = true;
    uint64_t videoEnd = uint64_t{kVideoMemoryPhysical} + memory_.video.size();
    // The sum is taken in 64 bits, so a range near 4 GB can't wrap round and pass.
    if (size == 0 || physical < kVideoMemoryPhysical || uint64_t{physical} + size > videoEnd) {
        return physical;  // BX:CX unchanged
    }
    // Video memory has one place in the flat window, and every mapping of it
    // lies there. Mappings are page granular: the whole last page is mapped
    // too, as far as video memory reaches.
    uint32_t offset = physical - kVideoMemoryPhysical;
    // Rounds up to whole 4 KB pages: 1 becomes 1000h and 1001h becomes 2000h.
    uint64_t mapped = (uint64_t{size} + 0xFFF) & ~uint64_t{0xFFF};
    if (offset + mapped > memory_.video.size()) mapped = memory_.video.size() - offset;
    uint32_t linear = kVideoMemoryLinear + offset;
    linear_.add(linear, memory_.video.data() + offset, static_cast<uint32_t>(mapped));
    carry = false;
    return linear;
}

bool DpmiHost::setSegmentLimit(uint16_t selector, uint32_t limit, uint16_t* error) {
    auto fail = [&](uint16_t code) {
        if (error) *error = code;
        return false;
    };
    if (!descriptors_.lookup(selector)) return fail(kDpmiInvalidSelector);
    // In strict mode 1FFFFFh passes but 100000h fails, as its low 12 bits are clear.
    if (strict_ && limit >= 0x100000 && (limit & 0xFFF) != 0xFFF) return fail(kDpmiInvalidValue);
    return descriptors_.setLimit(selector, limit);
}

uint16_t DpmiHost::selectorForClientMemory(void* memory, uint32_t size) {
    if (!memory || size == 0) return 0;
    uint32_t linear = linear_.addAnywhere(static_cast<uint8_t*>(memory), size);
    // Zero can mean failure because conventional memory already occupies linear address 0.
    if (linear == 0) return 0;
    uint16_t selector = descriptors_.allocate();
    if (selector == 0) return 0;
    descriptors_.setBase(selector, linear);
    descriptors_.setLimit(selector, size - 1);
    // A limit of 1 MB or more is page granular; the address space still ends
    // the selector's memory where the buffer ends.
    return selector;
}

std::span<uint8_t> DpmiHost::resolveAndKeep(uint16_t selector) const {
    const Descriptor* d = descriptors_.lookup(selector);
    // Widened before adding 1, or a limit of FFFFFFFFh would give size 0.
    const std::span<uint8_t> bytes = d ? linear_.resolve(d->base, uint64_t{d->limit} + 1) : std::span<uint8_t>{};
    // An empty result is remembered too, under the versions of both tables it was derived from.
    resolved_ = {selector, descriptors_.version() + linear_.version(), bytes};
    return bytes;
}

}  // namespace quorvan::emulated
