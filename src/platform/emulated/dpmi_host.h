// DPMI host: conventional-memory blocks with real-mode segments (0100h),
// real-mode interrupts (0300h), physical mappings of video memory (0800h),
// segment limits (0008h) and the interrupt flag.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "platform/emulated/descriptor_table.h"
#include "platform/emulated/linear_address_space.h"
#include "platform/emulated/physical_memory.h"
#include "platform/emulated/video_bios.h"
#include "platform/platform.h"

namespace quorvan::emulated {

// DPMI error codes (AX with carry set).
inline constexpr uint16_t kDpmiInvalidValue = 0x8021;
inline constexpr uint16_t kDpmiInvalidSelector = 0x8022;

class DpmiHost {
public:
    DpmiHost(PhysicalMemory& memory, VideoBios& bios);

    DosBlock allocateDosMemory(uint16_t paragraphs);
    bool simulateRealModeInterrupt(uint8_t vector, RealModeCallRegs& regs);
    uint32_t mapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry);
    // 0008h. A limit of 1 MB or more is page granular. Leniently the host
    // rounds it up to a whole page; strictly, as DPMI 0.9 hosts do, it
    // refuses one whose low 12 bits are not all set. On failure `error`
    // gets 8021h (invalid value) or 8022h (invalid selector).
    bool setSegmentLimit(uint16_t selector, uint32_t limit, uint16_t* error = nullptr);
    void setStrict(bool strict) { strict_ = strict; }
    bool strict() const { return strict_; }
    void setInterruptsEnabled(bool enabled) { interruptsEnabled_ = enabled; }
    bool interruptsEnabled() const { return interruptsEnabled_; }

    // Backs a fresh linear range with client memory and returns a selector
    // that covers exactly that memory, or 0 when none can be made.
    uint16_t selectorForClientMemory(void* memory, uint32_t size);

    // The memory a selector covers. Every drawing call asks, so the last
    // answer is kept while no descriptor and no linear range has changed
    // (both versions only grow, so their sum changes with either).
    std::span<uint8_t> resolve(uint16_t selector) const {
        if (selector == resolved_.selector && descriptors_.version() + linear_.version() == resolved_.version)
            return resolved_.bytes;
        return resolveAndKeep(selector);
    }
    DescriptorTable& descriptors() { return descriptors_; }
    const DescriptorTable& descriptors() const { return descriptors_; }

    // DPMI 0101h: frees the conventional-memory block whose selector is
    // `selector` (and that selector); false for anything else.
    bool freeDosMemory(uint16_t selector);
    // DPMI 0102h: grows or shrinks in place the conventional-memory block
    // whose selector is `selector`, and its selector's limit. Fails with 0008h
    // (`largest` gets the most paragraphs the block can have) or 0009h (no
    // such block) in `error`.
    bool resizeDosMemory(uint16_t selector, uint16_t paragraphs, uint16_t& largest, uint16_t& error);
    // Paragraphs of the largest free conventional-memory block (what 0100h
    // reports in BX when it fails).
    uint16_t largestDosBlock() const;
    // DPMI 0002h: the selector for real-mode segment `segment` (base
    // segment * 16, limit FFFFh); the same segment always gets the same
    // selector. 0 when the table is full.
    uint16_t segmentDescriptor(uint16_t segment);
    // DPMI 0001h: frees a selector; false for one that is not allocated, or
    // that belongs to a conventional-memory block or a segment (those go
    // with their owner).
    bool freeDescriptor(uint16_t selector);
    // Up to `length` bytes at linear address `linear`, cut where the memory
    // behind them ends.
    std::span<uint8_t> resolveLinear(uint32_t linear, uint64_t length) const {
        return linear_.resolve(linear, length);
    }

private:
    std::span<uint8_t> resolveAndKeep(uint16_t selector) const;

    // Conventional memory handed out by 0100h: from segment 1000h up to the
    // 640 KB line, never given back.
    static constexpr uint16_t kArenaStart = 0x1000;
    static constexpr uint16_t kArenaEnd = 0xA000;

    PhysicalMemory& memory_;
    VideoBios& bios_;
    DescriptorTable descriptors_;
    LinearAddressSpace linear_;
    struct DosMemoryBlock {
        uint16_t segment;
        uint16_t paragraphs;
        uint16_t selector;
    };
    std::vector<DosMemoryBlock> dosBlocks_;  // in segment order
    std::map<uint16_t, uint16_t> segmentSelectors_;  // segment -> selector
    bool interruptsEnabled_ = true;
    bool strict_ = false;
    struct Resolved {
        uint16_t selector = 0;  // never a valid selector: the LDT bits are clear
        uint64_t version = 0;
        std::span<uint8_t> bytes;
    };
    mutable Resolved resolved_;
};

}  // namespace quorvan::emulated
