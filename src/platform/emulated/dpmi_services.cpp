/*
 * Dispatches one DPMI call: the function number in AX selects a case, which takes its arguments
 * from the client registers, has the DPMI host or its descriptor table do the work, and writes the
 * results back into the same registers. Each path ends in either succeed or fail, so the carry
 * flag tells the caller which of the two happened. Register writes replace only the low 16 or 8
 * bits, so the upper part of a 32-bit register survives the call.
 */
#include "platform/emulated/dpmi_services.h"

#include <cstring>
#include <optional>

#include "base/register_parts.h"

#include "platform/emulated/emulated_pc.h"

namespace quorvan::emulated {

namespace {

constexpr uint16_t kUnsupportedFunction = 0x8001;
constexpr uint16_t kDescriptorUnavailable = 0x8011;
constexpr uint16_t kInvalidValue = kDpmiInvalidValue;
constexpr uint16_t kInvalidSelector = kDpmiInvalidSelector;
// Must equal the code resizeDosMemory stores in its error argument, because function 0102h
// compares against it to decide whether BX gets a size.
constexpr uint16_t kInsufficientMemory = 0x0008;
constexpr uint16_t kInvalidBlock = 0x0009;

// Upper register halves are ignored: low words 000Ah and 1234h give 000A1234h.
uint32_t pair(uint32_t high, uint32_t lowWord) { return (uint32_t{low16(high)} << 16) | low16(lowWord); }
void setPair(uint32_t& high, uint32_t& lowWord, uint32_t value) {
    high = withLow16(high, static_cast<uint16_t>(value >> 16));
    lowWord = withLow16(lowWord, static_cast<uint16_t>(value));
}

void succeed(ClientRegs& r) { r.flags = static_cast<uint16_t>(r.flags & ~kCarryFlag); }
void fail(ClientRegs& r, uint16_t error) {
    r.eax = withLow16(r.eax, error);
    r.flags = static_cast<uint16_t>(r.flags | kCarryFlag);
}

// 0300h: the structure is read from and written back to the memory that
// ES:EDI designates; a structure that does not lie wholly inside it fails.
void simulateRealModeInterrupt(EmulatedPc& pc, ClientRegs& r) {
    // Looked up first so that a bad selector gives 8022h, while a structure outside a valid one
    // gives 8021h.
    if (!pc.dpmi().descriptors().lookup(r.es)) return fail(r, kInvalidSelector);
    std::span<uint8_t> memory = pc.dpmi().resolve(r.es);
    // The sum is 64-bit because EDI = FFFFFFF0h plus 50 would wrap to 22h in 32 bits and pass the
    // check.
    if (uint64_t{r.edi} + sizeof(RealModeCallRegs) > memory.size()) return fail(r, kInvalidValue);
    RealModeCallRegs call;
    // The handler works on a local copy, so it holds no pointer into client memory that could move
    // under it.
    std::memcpy(&call, memory.data() + r.edi, sizeof call);
    auto vector = static_cast<uint8_t>(r.ebx);
    // A vector without a handler returns at once, as an IRET would.
    if (!pc.realModeInterrupt(vector, call)) pc.notices().vector(vector);
    // The handler may have moved or freed memory; look again.
    memory = pc.dpmi().resolve(r.es);
    // If the structure no longer fits, the results are dropped and the call still succeeds.
    if (uint64_t{r.edi} + sizeof call <= memory.size()) std::memcpy(memory.data() + r.edi, &call, sizeof call);
    succeed(r);
}

}  // namespace

void dpmiInterrupt(EmulatedPc& pc, ClientRegs& r) {
    DpmiHost& dpmi = pc.dpmi();
    DescriptorTable& descriptors = dpmi.descriptors();
    uint16_t function = low16(r.eax);
    uint16_t bx = low16(r.ebx);
    switch (function) {
        case 0x0000: {
            // Refused before allocating, so that a zero result below can only mean that no
            // descriptors were available.
            if (low16(r.ecx) == 0) return fail(r, kInvalidValue);
            uint16_t first = descriptors.allocate(low16(r.ecx));
            if (first == 0) return fail(r, kDescriptorUnavailable);
            r.eax = withLow16(r.eax, first);
            return succeed(r);
        }
        case 0x0001:
            if (!dpmi.freeDescriptor(bx)) return fail(r, kInvalidSelector);
            return succeed(r);
        case 0x0002: {
            uint16_t selector = dpmi.segmentDescriptor(bx);
            if (selector == 0) return fail(r, kDescriptorUnavailable);
            r.eax = withLow16(r.eax, selector);
            return succeed(r);
        }
        case 0x0003: r.eax = withLow16(r.eax, 0x0008); return succeed(r);
        case 0x0004:
        case 0x0005:
            if (!descriptors.lookup(bx)) return fail(r, kInvalidSelector);
            return succeed(r);
        case 0x0006: {
            const Descriptor* d = descriptors.lookup(bx);
            if (!d) return fail(r, kInvalidSelector);
            // A base of 000B8000h comes back as CX = 000Bh, DX = 8000h.
            setPair(r.ecx, r.edx, d->base);
            return succeed(r);
        }
        case 0x0007:
            if (!descriptors.setBase(bx, pair(r.ecx, r.edx))) return fail(r, kInvalidSelector);
            return succeed(r);
        case 0x0008: {
            uint16_t error = kInvalidSelector;
            if (!dpmi.setSegmentLimit(bx, pair(r.ecx, r.edx), &error)) return fail(r, error);
            return succeed(r);
        }
        case 0x0100: {
            DosBlock block = pc.dpmiAllocateDosMemory(bx);
            if (!block.ok) {
                // BX is an output only on this failure path; on success it keeps the requested
                // count.
                r.ebx = withLow16(r.ebx, dpmi.largestDosBlock());
                return fail(r, kInsufficientMemory);
            }
            r.eax = withLow16(r.eax, block.segment);
            r.edx = withLow16(r.edx, block.selector);
            return succeed(r);
        }
        case 0x0101:
            if (!dpmi.freeDosMemory(low16(r.edx))) return fail(r, kInvalidBlock);
            return succeed(r);
        case 0x0102: {
            uint16_t largest = 0, error = kInvalidBlock;
            if (!dpmi.resizeDosMemory(low16(r.edx), bx, largest, error)) {
                // With 0009h there is no block to measure, so BX stays as the caller set it.
                if (error == kInsufficientMemory) r.ebx = withLow16(r.ebx, largest);
                return fail(r, error);
            }
            return succeed(r);
        }
        case 0x0300: return simulateRealModeInterrupt(pc, r);
        case 0x0400:
            r.eax = withLow16(r.eax, 0x005A);  // 0.90
            r.ebx = withLow16(r.ebx, 0x0001);  // 32-bit programs
            r.ecx = withLow8(r.ecx, 5);        // processor: Pentium class
            // DH = 08h is the master's base, DL = 70h the slave's.
            r.edx = withLow16(r.edx, 0x0870);  // master and slave PIC bases
            return succeed(r);
        case 0x0800: {
            // Starts true, so a mapping counts as done only if the call clears it.
            bool carry = true;
            uint32_t linear = pc.dpmiMapPhysicalAddress(pair(r.ebx, r.ecx), pair(r.esi, r.edi), carry);
            if (carry) return fail(r, kInvalidValue);
            setPair(r.ebx, r.ecx, linear);
            return succeed(r);
        }
        case 0x0900:
        case 0x0901:
        case 0x0902: {
            // Read before the change. 0902h matches neither test below and so only reports. As AH
            // stays 09h, AX ends as 0900h or 0901h, the function that restores the earlier state.
            bool before = dpmi.interruptsEnabled();
            if (function == 0x0900) pc.disableInterrupts();
            if (function == 0x0901) pc.enableInterrupts();
            r.eax = withLow8(r.eax, before ? 1 : 0);
            return succeed(r);
        }
        default:
            pc.notices().dpmiFunction(function);
            return fail(r, kUnsupportedFunction);
    }
}

}  // namespace quorvan::emulated
