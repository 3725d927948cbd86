/*
 * Carries out one decoded instruction on an X86Context, changing its registers, flags and rip and
 * reaching memory through its read and write calls. x86HandlerFor picks a short handler for some
 * frequent forms and executeX86 for the rest; both kinds advance rip themselves, and return Window
 * when a read or write returned true. Arithmetic does not compute flags but leaves its operands
 * and result in `pending`, from which a later condition, carry or x86SettleFlags works them out.
 * Code that reads or replaces arithmetic bits in cpu.flags directly has to settle them first.
 */
#include "platform/emulated/x86_executor.h"

#include <cstring>

namespace quorvan::emulated {

namespace {

constexpr uint64_t kCF = 1u << 0, kPF = 1u << 2, kAF = 1u << 4, kZF = 1u << 6, kSF = 1u << 7, kDF = 1u << 10,
                   kOF = 1u << 11;
// The bits that settling replaces. DF is left out because arithmetic does not change it, which
// lets strings read it from cpu.flags while other flags are pending.
constexpr uint64_t kArith = kCF | kPF | kAF | kZF | kSF | kOF;

[[gnu::always_inline]] inline uint64_t maskOf(unsigned size) { return size >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * size)) - 1; }
[[gnu::always_inline]] inline uint64_t msbOf(unsigned size) { return uint64_t{1} << (8 * size - 1); }

uint64_t signExtend(uint64_t v, unsigned size) {
    switch (size) {
        case 1: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(v)));
        case 2: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(v)));
        case 4: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v)));
        default: return v;
    }
}

// ZF, SF and PF come from the result alone. PF looks at the low byte whatever the size and is set
// for an even number of ones: 3 has two, so it sets PF.
[[gnu::always_inline]] inline uint64_t resultFlags(uint64_t r, unsigned size) {
    r &= maskOf(size);
    uint64_t f = 0;
    if (r == 0) f |= kZF;
    if (r & msbOf(size)) f |= kSF;
    if (!__builtin_parity(static_cast<unsigned>(r & 0xFF))) f |= kPF;
    return f;
}

// The flags register with pending arithmetic flags, worked on in place.
struct Flags {
    uint64_t& base;
    X86PendingFlags& pending;
};

// Rebuilds the arithmetic flags from the recorded operation; the caller stores the result and
// clears the record. Logic operations fall to the default case, which leaves CF, OF and AF clear.
// For a byte add of FFh and 1, r is 0: r < a sets CF, a ^ b ^ r has bit 4 set for AF, and the zero
// result sets ZF and PF.
uint64_t settled(uint64_t base, const X86PendingFlags& p) {
    if (p.op == X86PendingFlags::kNone) return base;
    const unsigned size = p.size;
    const uint64_t m = maskOf(size), msb = msbOf(size);
    const uint64_t a = p.a, b = p.b, r = p.r;
    uint64_t f = 0;
    switch (p.op) {
        case 0:
        case 2:
        case X86PendingFlags::kInc:
            // A sum that wrapped is smaller than a, or equal to it when a carry came in: 5 + FFh +
            // 1 is 5 again in a byte. For inc, carryIn is the old CF, passed through.
            if (p.op == X86PendingFlags::kInc ? p.carryIn : (r < a || (p.carryIn && r == a))) f |= kCF;
            if ((a ^ r) & (b ^ r) & msb) f |= kOF;
            if ((a ^ b ^ r) & 0x10) f |= kAF;
            break;
        case 3:
        case 5:
        case 7:
        case X86PendingFlags::kDec:
            // Borrow when b exceeds a, or equals it with a borrow coming in: 5 - 5 - 1 gives FFh
            // in a byte. dec passes the old CF through.
            if (p.op == X86PendingFlags::kDec ? p.carryIn : (a < b || (p.carryIn && a == b))) f |= kCF;
            if ((a ^ b) & (a ^ r) & msb) f |= kOF;
            if ((a ^ b ^ r) & 0x10) f |= kAF;
            break;
        default:
            break;
    }
    (void)m;
    return (base & ~kArith) | f | resultFlags(r, size);
}

// CF alone, without settling the rest, for adc, sbb, inc and dec. CF is bit 0, so the value is 0
// or 1 and can be added as it is; logic operations give 0.
uint64_t carryOf(const Flags& fl) {
    const X86PendingFlags& p = fl.pending;
    switch (p.op) {
        case X86PendingFlags::kNone: return fl.base & kCF;
        case 0: case 2: return p.r < p.a || (p.carryIn && p.r == p.a);
        case 3: case 5: case 7: return p.a < p.b || (p.carryIn && p.a == p.b);
        case X86PendingFlags::kInc: case X86PendingFlags::kDec: return p.carryIn;
        default: return 0;
    }
}

// One of add, or, adc, sbb, and, sub, xor, cmp (or inc and dec): the result;
// its flags left pending.
inline uint64_t alu(unsigned op, uint64_t a, uint64_t b, unsigned size, Flags& fl) {
    const uint64_t m = maskOf(size);
    // Immediates arrive sign-extended to 64 bits. The carry tests compare a, b and r, so all three
    // must be cut to the operand size.
    a &= m, b &= m;
    uint64_t carryIn = 0, r;
    switch (op) {
        case 0: case X86PendingFlags::kInc: r = a + b; break;
        // The incoming carry may itself be pending, so it is read before the record is overwritten
        // below.
        case 2: carryIn = carryOf(fl); r = a + b + carryIn; break;
        case 3: carryIn = carryOf(fl); r = a - b - carryIn; break;
        case 5: case 7: case X86PendingFlags::kDec: r = a - b; break;
        case 1: r = a | b; break;
        case 4: r = a & b; break;
        default: r = a ^ b; break;
    }
    if (op >= X86PendingFlags::kInc) carryIn = carryOf(fl);
    r &= m;
    X86PendingFlags& p = fl.pending;
    p.op = static_cast<uint8_t>(op);
    p.size = static_cast<uint8_t>(size);
    p.a = a, p.b = b, p.r = r, p.carryIn = carryIn;
    return r;
}

// Bits 1-3 of the code select the test and bit 0 negates it: code 5 is test 2, ZF, negated, which
// is not equal. Codes 12 and 13 compare SF with OF for signed less; 14 and 15 add ZF.
bool condition(unsigned cc, uint64_t f) {
    bool r;

    switch (cc >> 1) {
        case 0: r = f & kOF; break;
        case 1: r = f & kCF; break;
        case 2: r = f & kZF; break;
        case 3: r = (f & kCF) || (f & kZF); break;
        case 4: r = f & kSF; break;
        case 5: r = f & kPF; break;
        case 6: r = !(f & kSF) != !(f & kOF); break;
        default: r = (f & kZF) || (!(f & kSF) != !(f & kOF)); break;
    }
    return (cc & 1) ? !r : r;
}

// Without REX, byte registers 4 to 7 are AH, CH, DH and BH, bits 8-15 of registers 0 to 3.
[[gnu::always_inline]] inline uint64_t readReg(const X86Context& cpu, unsigned reg, unsigned size, bool rex) {
    if (size == 1 && !rex && reg >= 4 && reg < 8) return (cpu.gpr[reg - 4] >> 8) & 0xFF;
    return cpu.gpr[reg] & maskOf(size);
}

[[gnu::always_inline]] inline void writeReg(X86Context& cpu, unsigned reg, unsigned size, bool rex, uint64_t v) {
    if (size == 1 && !rex && reg >= 4 && reg < 8) {
        uint64_t& r = cpu.gpr[reg - 4];
        r = (r & ~uint64_t{0xFF00}) | ((v & 0xFF) << 8);
        return;
    }
    uint64_t& r = cpu.gpr[reg];
    if (size >= 4) {
        r = v & maskOf(size);  // 32-bit results clear the upper half
    } else {
        r = (r & ~maskOf(size)) | (v & maskOf(size));
    }
}

// Has to run before rip moves on, since a RIP-relative address is rip at the instruction plus its
// length plus the displacement: 1000h, length 7 and displacement 10h give 1017h. An absolute
// address needs no wrap here, as the decoder has cut it to 32 bits when 67h is present.
[[gnu::always_inline]] inline uint64_t effectiveAddress(const X86Instruction& in, const X86Context& cpu) {
    if (in.absolute) return static_cast<uint64_t>(in.imm);
    uint64_t a = static_cast<uint64_t>(static_cast<int64_t>(in.disp));
    if (in.base == 16) {
        a += cpu.rip + in.length;
    } else if (in.base >= 0) {
        a += cpu.gpr[in.base];
    }
    if (in.index >= 0) a += cpu.gpr[in.index] * in.scale;
    return in.address32 ? a & 0xFFFFFFFFu : a;
}

// The r/m operand, register or memory. The address is computed once on construction, so the load
// and store of a read-modify-write reach the same place, and `window` gathers what both accesses
// return.
struct Operand {
    const X86Instruction& in;
    X86Context& cpu;
    uint64_t address = 0;
    bool window = false;

    Operand(const X86Instruction& i, X86Context& c) : in(i), cpu(c) {
        if (in.hasMemory) address = effectiveAddress(in, cpu);
    }
    uint64_t load(unsigned size) {
        if (!in.hasMemory) return readReg(cpu, in.rm, size, in.rex);
        uint8_t b[8] = {};
        window |= cpu.read(address, b, size);
        uint64_t v;
        std::memcpy(&v, b, 8);
        return v & maskOf(size);
    }
    void store(unsigned size, uint64_t v) {
        if (!in.hasMemory) return writeReg(cpu, in.rm, size, in.rex, v);
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        window |= cpu.write(address, b, size);
    }
};

// Equal and not equal need the recorded result alone, so a compare and branch on them leaves the
// flags pending. Other codes settle the flags into base and clear the record.
bool condition(unsigned cc, Flags& fl) {
    if ((cc >> 1) == 2 && fl.pending.op != X86PendingFlags::kNone) return ((fl.pending.r == 0) != (cc & 1));
    fl.base = settled(fl.base, fl.pending);
    fl.pending.op = X86PendingFlags::kNone;
    return condition(cc, fl.base);
}

// The pointers and count are updated after each element and rip after the last, so a fault partway
// leaves the registers at the element in hand and rip at the instruction. With rep, rcx 3, size 4
// and DF clear, 12 bytes are done and rdi ends 12 higher.
X86Step strings(const X86Instruction& in, X86Context& cpu) {
    const unsigned size = in.size;
    const int64_t step = (cpu.flags & kDF) ? -static_cast<int64_t>(size) : static_cast<int64_t>(size);
    const uint64_t addressMask = in.address32 ? 0xFFFFFFFFu : ~uint64_t{0};
    uint64_t& rcx = cpu.gpr[1];
    uint64_t& rsi = cpu.gpr[6];
    uint64_t& rdi = cpu.gpr[7];
    bool window = false;
    const uint64_t value = cpu.gpr[0];
    uint8_t b[8];
    std::memcpy(b, &value, 8);
    for (;;) {
        // Tested before the first element: rep with a zero count touches no memory. Under 67h the
        // count is ecx.
        if (in.rep && (rcx & addressMask) == 0) break;
        if (in.op == X86Op::Movs) {
            window |= cpu.read(rsi & addressMask, b, size);
            window |= cpu.write(rdi & addressMask, b, size);
            rsi = in.address32 ? (rsi + step) & addressMask : rsi + step;
        } else {
            window |= cpu.write(rdi & addressMask, b, size);
        }
        rdi = in.address32 ? (rdi + step) & addressMask : rdi + step;
        if (!in.rep) break;
        rcx = in.address32 ? (rcx - 1) & addressMask : rcx - 1;
    }
    cpu.rip += in.length;
    return window ? X86Step::Window : X86Step::Plain;
}

// Without a mask the access is one call; with one, each selected element is its own call, so the
// memory of unselected elements is not touched. A 64-byte store of 4-byte elements with mask 3
// writes two elements, at offsets 0 and 4.
X86Step vector(const X86Instruction& in, X86Context& cpu) {
    const uint64_t address = x86Address(in, cpu);
    const unsigned n = in.size;
    const uint64_t mask = in.maskReg ? cpu.opmask(in.maskReg) : ~uint64_t{0};
    const unsigned element = in.elementSize ? in.elementSize : 1;
    bool window = false;
    uint8_t reg[64];
    cpu.vectorRead(in.reg, reg);
    if (in.op == X86Op::VecStore) {
        if (!in.maskReg) {
            window = cpu.write(address, reg, n);
        } else {
            for (unsigned e = 0; e * element < n; ++e) {
                if ((mask >> e) & 1) window |= cpu.write(address + e * element, reg + e * element, element);
            }
        }
    } else {
        uint8_t data[64];
        if (!in.maskReg) {
            window = cpu.read(address, data, n);
        } else {
            for (unsigned e = 0; e * element < n; ++e) {
                if ((mask >> e) & 1) {
                    window |= cpu.read(address + e * element, data + e * element, element);
                } else if (in.zeroMasking) {
                    std::memset(data + e * element, 0, element);
                } else {
                    std::memcpy(data + e * element, reg + e * element, element);
                }
            }
        }
        cpu.vectorWrite(in.reg, data, n, in.vecClearTo);
    }
    cpu.rip += in.length;
    return window ? X86Step::Window : X86Step::Plain;
}

// Writes cpu.flags directly, so executeX86 settles the pending flags first; otherwise the older
// record would later replace the ones set here. The count is cut to 5 bits, or 6 for 8-byte
// operands, so bytes and words can see counts beyond their width.
X86Step shift(const X86Instruction& in, X86Context& cpu, Operand& dst) {
    const unsigned size = in.size;
    const unsigned count = static_cast<unsigned>((in.countInCl ? cpu.gpr[1] : static_cast<uint64_t>(in.imm)) &
                                                 (size == 8 ? 63 : 31));
    const uint64_t a = dst.load(size);
    if (count == 0) {
        cpu.rip += in.length;
        return dst.window ? X86Step::Window : X86Step::Plain;
    }
    const unsigned bits = 8 * size;
    uint64_t r, cf, of = 0;
    if (in.aluOp == 4) {
        r = count < 64 ? (a << count) & maskOf(size) : 0;
        // CF is the last bit shifted out, and 0 once the count passes the width. Byte 81h shifted
        // left by 1 gives 02h with CF 1, and OF 1 because the new top bit differs from CF.
        cf = count <= bits ? (a >> (bits - count)) & 1 : 0;
        of = ((r & msbOf(size)) != 0) != (cf != 0);
    } else if (in.aluOp == 5) {
        r = count < 64 ? a >> count : 0;
        cf = count <= bits ? (a >> (count - 1)) & 1 : 0;
        of = (a & msbOf(size)) != 0;
    } else {
        // Sign extension to 64 bits lets narrow operands fill with their sign at any count: byte
        // 80h shifted by 2 goes from -128 to -32, which is E0h.
        const int64_t s = static_cast<int64_t>(signExtend(a, size));
        r = static_cast<uint64_t>(s >> (count < 64 ? count : 63)) & maskOf(size);
        cf = static_cast<uint64_t>(s >> (count - 1 < 64 ? count - 1 : 63)) & 1;
    }
    dst.store(size, r);
    cpu.flags = (cpu.flags & ~(kCF | kPF | kZF | kSF | kOF)) | (cf ? kCF : 0) | (of ? kOF : 0) | resultFlags(r, size);
    cpu.rip += in.length;
    return dst.window ? X86Step::Window : X86Step::Plain;
}

X86Step jccQuick(const X86Instruction& in, X86Context& cpu) {
    Flags flags{cpu.flags, cpu.pending};
    cpu.rip += in.length;
    if (condition(in.aluOp, flags)) cpu.rip += static_cast<uint64_t>(in.imm);
    return X86Step::Plain;
}

X86Step leaQuick(const X86Instruction& in, X86Context& cpu) {
    writeReg(cpu, in.reg, in.size, in.rex, effectiveAddress(in, cpu));
    cpu.rip += in.length;
    return X86Step::Plain;
}

// One instance per operation, so the compiler can resolve alu's switch on the constant. Operation
// 7, cmp, sets flags and writes nothing back.
template <unsigned kOp>
X86Step aluImmRegisterQuick(const X86Instruction& in, X86Context& cpu) {
    Flags flags{cpu.flags, cpu.pending};
    const uint64_t r = alu(kOp, readReg(cpu, in.rm, in.size, in.rex), static_cast<uint64_t>(in.imm), in.size, flags);
    if (kOp != 7) writeReg(cpu, in.rm, in.size, in.rex, r);
    cpu.rip += in.length;
    return X86Step::Plain;
}

template <unsigned kOp>
X86Step aluRegistersQuick(const X86Instruction& in, X86Context& cpu) {
    Flags flags{cpu.flags, cpu.pending};
    // Both encodings of a register pair land here; toMemory tells which field is the destination.
    const unsigned to = in.toMemory ? in.rm : in.reg, from = in.toMemory ? in.reg : in.rm;
    const uint64_t r = alu(kOp, readReg(cpu, to, in.size, in.rex), readReg(cpu, from, in.size, in.rex), in.size, flags);
    if (kOp != 7) writeReg(cpu, to, in.size, in.rex, r);
    cpu.rip += in.length;
    return X86Step::Plain;
}

X86Handler aluImmHandler(unsigned op) {
    static constexpr X86Handler kTable[8] = {&aluImmRegisterQuick<0>, &aluImmRegisterQuick<1>, &aluImmRegisterQuick<2>,
                                             &aluImmRegisterQuick<3>, &aluImmRegisterQuick<4>, &aluImmRegisterQuick<5>,
                                             &aluImmRegisterQuick<6>, &aluImmRegisterQuick<7>};
    return kTable[op & 7];
}

X86Handler aluRegistersHandler(unsigned op) {
    static constexpr X86Handler kTable[8] = {&aluRegistersQuick<0>, &aluRegistersQuick<1>, &aluRegistersQuick<2>,
                                             &aluRegistersQuick<3>, &aluRegistersQuick<4>, &aluRegistersQuick<5>,
                                             &aluRegistersQuick<6>, &aluRegistersQuick<7>};
    return kTable[op & 7];
}

X86Step movRegistersQuick(const X86Instruction& in, X86Context& cpu) {
    const unsigned to = in.toMemory ? in.rm : in.reg, from = in.toMemory ? in.reg : in.rm;
    writeReg(cpu, to, in.size, in.rex, readReg(cpu, from, in.size, in.rex));
    cpu.rip += in.length;
    return X86Step::Plain;
}

X86Step movImmRegisterQuick(const X86Instruction& in, X86Context& cpu) {
    writeReg(cpu, in.rm, in.size, in.rex, static_cast<uint64_t>(in.imm));
    cpu.rip += in.length;
    return X86Step::Plain;
}

// Neither this nor loadQuick checks hasMemory, so x86HandlerFor must hand them memory forms alone.
X86Step storeQuick(const X86Instruction& in, X86Context& cpu) {
    const uint64_t v = readReg(cpu, in.reg, in.size, in.rex);
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    const bool window = cpu.write(effectiveAddress(in, cpu), b, in.size);
    cpu.rip += in.length;
    return window ? X86Step::Window : X86Step::Plain;
}

X86Step loadQuick(const X86Instruction& in, X86Context& cpu) {
    uint8_t b[8] = {};
    const bool window = cpu.read(effectiveAddress(in, cpu), b, in.size);
    uint64_t v;
    std::memcpy(&v, b, 8);
    writeReg(cpu, in.reg, in.size, in.rex, v);
    cpu.rip += in.length;
    return window ? X86Step::Window : X86Step::Plain;
}

}  // namespace

// The choice rests on the decoded instruction alone, so it holds for each run of it. Segment
// overrides go to executeX86 first, since the short handlers do not look at otherSegment.
X86Handler x86HandlerFor(const X86Instruction& in) {
    if (in.otherSegment) return &executeX86;
    switch (in.op) {
        case X86Op::Jcc: return &jccQuick;
        case X86Op::Lea: return &leaQuick;
        case X86Op::AluImm: return in.hasMemory ? &executeX86 : aluImmHandler(in.aluOp);
        case X86Op::Alu: return in.hasMemory ? &executeX86 : aluRegistersHandler(in.aluOp);
        case X86Op::Mov: return !in.hasMemory ? &movRegistersQuick : in.toMemory ? &storeQuick : &loadQuick;
        case X86Op::MovImm: return in.hasMemory ? &executeX86 : &movImmRegisterQuick;
        default: return &executeX86;
    }
}

uint64_t x86Address(const X86Instruction& in, const X86Context& cpu) { return effectiveAddress(in, cpu); }

X86Step executeX86(const X86Instruction& in, X86Context& cpu) {
    // movs and stos are named because the decoder does not set hasMemory for them. Register forms
    // with an FS or GS prefix run as usual.
    if (in.otherSegment && (in.hasMemory || in.op == X86Op::Movs || in.op == X86Op::Stos)) return X86Step::Unsupported;
    Operand rm(in, cpu);
    const unsigned size = in.size;
    // Registers and flags change only once every memory access of the
    // instruction has been made: an access that faults leaves the
    // instruction undone, to be run again natively.
    // Flags change in place: when a store after them faults, the program's
    // fault ends it, and the flags it had matter no more.
    Flags flags{cpu.flags, cpu.pending};
    switch (in.op) {
        case X86Op::Unknown:
            return X86Step::Unsupported;
        case X86Op::Nop:
            break;
        case X86Op::Mov:
            if (in.toMemory) {
                rm.store(size, readReg(cpu, in.reg, size, in.rex));
            } else {
                const uint64_t v = rm.load(size);
                writeReg(cpu, in.reg, size, in.rex, v);
            }
            break;
        case X86Op::MovImm:
            rm.store(size, static_cast<uint64_t>(in.imm));
            break;
        case X86Op::MovExtend: {
            uint64_t v = rm.load(in.srcSize);
            if (!in.hasMemory && in.srcSize == 1) v = readReg(cpu, in.rm, 1, in.rex);
            writeReg(cpu, in.reg, size, in.rex, in.signExtend ? signExtend(v, in.srcSize) : v);
            break;
        }
        case X86Op::Alu: {
            if (in.toMemory) {
                const uint64_t a = rm.load(size);
                const uint64_t r = alu(in.aluOp, a, readReg(cpu, in.reg, size, in.rex), size, flags);
                if (in.aluOp != 7) rm.store(size, r);
            } else {
                const uint64_t b = rm.load(size);
                const uint64_t r = alu(in.aluOp, readReg(cpu, in.reg, size, in.rex), b, size, flags);
                if (in.aluOp != 7) writeReg(cpu, in.reg, size, in.rex, r);
            }
            break;
        }
        case X86Op::AluImm: {
            const uint64_t a = rm.load(size);
            const uint64_t r = alu(in.aluOp, a, static_cast<uint64_t>(in.imm), size, flags);
            if (in.aluOp != 7) rm.store(size, r);
            break;
        }
        case X86Op::Test: {
            const uint64_t a = rm.load(size);
            alu(4, a, readReg(cpu, in.reg, size, in.rex), size, flags);
            break;
        }
        case X86Op::TestImm: {
            const uint64_t a = rm.load(size);
            alu(4, a, static_cast<uint64_t>(in.imm), size, flags);
            break;
        }
        case X86Op::IncDec: {
            const uint64_t a = rm.load(size);
            // The separate codes, rather than add and sub with 1, keep CF unchanged.
            const uint64_t r = alu(in.aluOp == 0 ? X86PendingFlags::kInc : X86PendingFlags::kDec, a, 1, size, flags);
            rm.store(size, r);
            break;
        }
        case X86Op::NotNeg: {
            const uint64_t a = rm.load(size);
            // not changes no flags, while neg is 0 - a with the flags of that subtraction, so CF
            // is set unless a is 0.
            if (in.aluOp == 2) {
                rm.store(size, ~a);
            } else {
                rm.store(size, alu(5, 0, a, size, flags));
            }
            break;
        }
        case X86Op::Shift:
            x86SettleFlags(cpu);
            return shift(in, cpu, rm);
        case X86Op::Lea:
            writeReg(cpu, in.reg, size, in.rex, rm.address);
            break;
        case X86Op::Cmov: {
            // The source is read even when the condition fails, as the processor does, so a
            // faulting or window address is noticed either way.
            const uint64_t v = rm.load(size);
            if (condition(in.aluOp, flags)) {
                writeReg(cpu, in.reg, size, in.rex, v);
            } else if (size == 4) {
                // A 32-bit cmov clears the upper half of its destination even when it moves
                // nothing.
                cpu.gpr[in.reg] &= 0xFFFFFFFFu;
            }
            break;
        }
        case X86Op::Setcc:
            rm.store(1, condition(in.aluOp, flags) ? 1 : 0);
            break;
        case X86Op::Jcc:
            cpu.rip += in.length;
            if (condition(in.aluOp, flags)) cpu.rip += static_cast<uint64_t>(in.imm);
            return X86Step::Plain;
        case X86Op::Jmp:
            cpu.rip += in.length + static_cast<uint64_t>(in.imm);
            return X86Step::Plain;
        // strings and vector advance rip themselves, so these cases return instead of reaching the
        // common step below.
        case X86Op::Movs:
        case X86Op::Stos:
            return strings(in, cpu);
        case X86Op::VecLoad:
        case X86Op::VecStore:
            return vector(in, cpu);
    }
    cpu.rip += in.length;
    return rm.window ? X86Step::Window : X86Step::Plain;
}

// Needed before cpu.flags is read as a complete register. Clearing the record makes a second call
// change nothing.
void x86SettleFlags(X86Context& cpu) {
    cpu.flags = settled(cpu.flags, cpu.pending);
    cpu.pending.op = X86PendingFlags::kNone;
}

}  // namespace quorvan::emulated
