// The emulated arithmetic against the processor's own: each operation to
// memory, at each size, on a table of operands that reach every flag, run
// natively (from an executable page) and through decodeX86/executeX86 on a
// plain-memory context; the results and the defined flags must agree.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "platform/emulated/x86_decoder.h"
#include "platform/emulated/x86_executor.h"

#if defined(__x86_64__)
namespace quorvan {
namespace {

using emulated::X86Context;
using emulated::X86Instruction;

// Runs each arithmetic instruction twice from equal operands, once on the processor and once
// through the emulator, and compares memory and flags. encode builds the bytes, NativeCode calls
// them from its page, and this context lets executeX86 use the host address of a test variable as
// the instruction's address. Flags that the processor leaves undefined are masked out before the
// comparison. A second test only decodes, checking operation, operand size and length of forms
// that are never executed here, which is why the vector and opmask hooks can be stubs.
class PlainContext final : public X86Context {
public:
    bool read(uint64_t address, uint8_t* out, unsigned n) override {
        std::memcpy(out, reinterpret_cast<const void*>(address), n);
        return false;
    }
    bool write(uint64_t address, const uint8_t* in, unsigned n) override {
        std::memcpy(reinterpret_cast<void*>(address), in, n);
        return false;
    }
    void vectorRead(unsigned, uint8_t out[64]) override { std::memset(out, 0, 64); }
    void vectorWrite(unsigned, const uint8_t*, unsigned, unsigned) override {}
    uint64_t opmask(unsigned) override { return 0; }
};

// The masks are the flags' places in the processor's flags register, so native and emulated values
// compare without conversion.
constexpr uint64_t kCF = 1, kPF = 4, kAF = 16, kZF = 64, kSF = 128, kOF = 2048;

// One row serves four sizes: opcode8 is the byte form, opcode the form for 2, 4 and 8 bytes, which
// prefixes tell apart.
struct Operation {
    const char* name;
    uint8_t opcode8, opcode, modrm;  // r/m at (%rdi), the other operand CL/RCX
    uint64_t defined;                // the flags the instruction defines
    bool shift;
};

// The middle three bits of modrm name register CL/RCX or, where opcodes are shared, the operation:
// D3h with 27h is shl, with 2Fh shr. AF is left out where it is undefined. inc and dec list CF
// although they do not change it, so the comparison shows that the incoming carry survives.
const Operation kOperations[] = {
    {"add", 0x00, 0x01, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"or", 0x08, 0x09, 0x0F, kCF | kPF | kZF | kSF | kOF, false},
    {"adc", 0x10, 0x11, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"sbb", 0x18, 0x19, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"and", 0x20, 0x21, 0x0F, kCF | kPF | kZF | kSF | kOF, false},
    {"sub", 0x28, 0x29, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"xor", 0x30, 0x31, 0x0F, kCF | kPF | kZF | kSF | kOF, false},
    {"cmp", 0x38, 0x39, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"test", 0x84, 0x85, 0x0F, kCF | kPF | kZF | kSF | kOF, false},
    {"inc", 0xFE, 0xFF, 0x07, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"dec", 0xFE, 0xFF, 0x0F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"neg", 0xF6, 0xF7, 0x1F, kCF | kPF | kAF | kZF | kSF | kOF, false},
    {"shl", 0xD2, 0xD3, 0x27, kCF | kPF | kZF | kSF, true},
    {"shr", 0xD2, 0xD3, 0x2F, kCF | kPF | kZF | kSF, true},
    {"sar", 0xD2, 0xD3, 0x3F, kCF | kPF | kZF | kSF, true},
};

// The values sit on both sides of the sign and carry limits of each size; a narrower operation
// uses just their low bytes.
const uint64_t kValues[] = {0,        1,          0x7F,       0x80,       0xFF,     0x7FFF, 0x8000,
                            0xFFFF,   0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x0F0F0F0F0F0F0F0Full,
                            0x8000000000000000ull,  0x7FFFFFFFFFFFFFFFull,    ~0ull, 0x123456789ABCDEF0ull};
// 33 and 63 exceed the 5-bit count mask of the smaller sizes, where they act as 1 and 31, but
// count in full on 8 bytes.
const uint64_t kCounts[] = {0, 1, 3, 7, 8, 15, 31, 33, 63};

// The instruction's bytes for operand size `size`.
std::vector<uint8_t> encode(const Operation& op, unsigned size) {
    std::vector<uint8_t> bytes;
    // 66h selects 16 bits and 48h (REX.W) 64 bits; 32 bits need no prefix. add becomes 00 0F, 66
    // 01 0F, 01 0F and 48 01 0F for sizes 1, 2, 4 and 8.
    if (size == 2) bytes.push_back(0x66);
    if (size == 8) bytes.push_back(0x48);
    bytes.push_back(size == 1 ? op.opcode8 : op.opcode);
    bytes.push_back(op.modrm);
    return bytes;
}

// Owns one page for its lifetime. Each run overwrites the code from the page's start, so nothing
// of an earlier instruction is executed.
class NativeCode {
public:
    NativeCode() {
        // The page has to be writable and executable at once because code is rewritten between
        // calls. A system that refuses this makes ok() false, which must be checked before run.
        page_ = static_cast<uint8_t*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    }
    ~NativeCode() {
        if (page_ != MAP_FAILED) munmap(page_, 4096);
    }
    bool ok() const { return page_ != MAP_FAILED; }
    // Runs `body` with RDI = memory, RCX = other, CF = carry; returns the flags after.
    uint64_t run(const std::vector<uint8_t>& body, void* memory, uint64_t other, bool carry) {
        // The carry is set directly before the body, since adc and sbb read it and nothing in
        // between may change it.
        std::vector<uint8_t> code{static_cast<uint8_t>(carry ? 0xF9 : 0xF8)};  // stc / clc
        code.insert(code.end(), body.begin(), body.end());
        // The flags are saved right after the body and leave in RAX, the return register.
        code.insert(code.end(), {0x9C, 0x58, 0xC3});  // pushfq; pop rax; ret
        std::memcpy(page_, code.data(), code.size());
        // In the System V calling convention the first integer argument travels in RDI and the
        // fourth in RCX; the two zeros merely fill RSI and RDX.
        auto f = reinterpret_cast<uint64_t (*)(void*, uint64_t, uint64_t, uint64_t)>(page_);
        return f(memory, 0, 0, other);
    }

private:
    uint8_t* page_;
};

TEST(X86Executor, ArithmeticToMemoryMatchesTheProcessor) {
    NativeCode native;
    ASSERT_TRUE(native.ok());
    unsigned checked = 0;
    for (const Operation& op : kOperations) {
        for (unsigned size : {1u, 2u, 4u, 8u}) {
            const std::vector<uint8_t> bytes = encode(op, size);
            X86Instruction in;
            ASSERT_TRUE(emulated::decodeX86(bytes.data(), in)) << op.name << size;
            ASSERT_EQ(in.length, bytes.size()) << op.name << size;
            for (uint64_t a : kValues) {
                for (uint64_t b : op.shift ? std::vector<uint64_t>(std::begin(kCounts), std::end(kCounts))
                                           : std::vector<uint64_t>(std::begin(kValues), std::end(kValues))) {
                    for (bool carry : {false, true}) {
                        // Both copies start as the full 64-bit value and are compared whole, so a
                        // byte operation that disturbed the upper seven bytes would show.
                        uint64_t nativeMemory = a, emulatedMemory = a;
                        const uint64_t flags = native.run(bytes, &nativeMemory, b, carry);

                        PlainContext cpu;
                        // Registers are indexed by their encoding numbers: 7 is RDI and 1 is RCX,
                        // the same ones that run loads.
                        cpu.gpr[7] = reinterpret_cast<uint64_t>(&emulatedMemory);
                        cpu.gpr[1] = b;
                        cpu.flags = 0x202 | (carry ? kCF : 0);
                        ASSERT_EQ(emulated::executeX86(in, cpu), emulated::X86Step::Plain);
                        // The flags are settled before cpu.flags is read below.
                        emulated::x86SettleFlags(cpu);

                        uint64_t defined = op.defined;
                        // The processor masks the count to 6 bits for 8-byte operands and to 5
                        // bits otherwise: 33 shifts a dword by 1 but a qword by 33.
                        const unsigned count = static_cast<unsigned>(b & (size == 8 ? 63 : 31));
                        if (op.shift && count == 0) defined = kCF;  // nothing changes (only CF is known beforehand)
                        // OF is defined for shifts by one alone, so the table leaves it out and it
                        // is added here.
                        if (op.shift && count == 1) defined |= kOF;
                        // A byte shifted by 15 has no defined CF, while a count of 8 is still
                        // compared. Masked counts cannot pass the width of 4 or 8 bytes.
                        if (op.shift && count > 8 * size && size < 4) defined &= ~kCF;  // count past the operand
                        EXPECT_EQ(emulatedMemory, nativeMemory) << op.name << size << " " << a << " " << b;
                        EXPECT_EQ(cpu.flags & defined, flags & defined)
                            << op.name << " size " << size << " a " << std::hex << a << " b " << b << " carry " << carry;
                        EXPECT_EQ(cpu.rip, bytes.size());
                        ++checked;
                    }
                }
            }
        }
    }
    // The tables give 28032 combinations; the bound catches loops that silently ran over too
    // little.
    EXPECT_GT(checked, 5000u);
}

struct Decoded {
    std::vector<uint8_t> bytes;
    emulated::X86Op op;
    unsigned size;
};

// Forms whose decoding the window tests do not reach on every processor.
TEST(X86Decoder, VectorAndStringFormsDecodeWithTheirSizes) {
    using emulated::X86Op;
    // The size is what one step moves in memory, not the register's width: movq from an XMM
    // register stores 8 bytes, movss loads 4, and rep stosq counts 8 for each repetition.
    const Decoded cases[] = {
        {{0xF3, 0x0F, 0x7F, 0x07}, X86Op::VecStore, 16},                          // movdqu %xmm0,(%rdi)
        {{0x66, 0x0F, 0xD6, 0x07}, X86Op::VecStore, 8},                           // movq %xmm0,(%rdi)
        {{0xF3, 0x0F, 0x10, 0x07}, X86Op::VecLoad, 4},                            // movss (%rdi),%xmm0
        {{0xC5, 0xFE, 0x7F, 0x07}, X86Op::VecStore, 32},                          // vmovdqu %ymm0,(%rdi)
        {{0xC5, 0xF8, 0x11, 0x47, 0x20}, X86Op::VecStore, 16},                    // vmovups %xmm0,0x20(%rdi)
        {{0x62, 0xE1, 0xFE, 0x28, 0x7F, 0x47, 0x01}, X86Op::VecStore, 32},        // vmovdqu64 %ymm16,0x20(%rdi)
        {{0x62, 0xF1, 0x7F, 0x48, 0x7F, 0x07}, X86Op::VecStore, 64},              // vmovdqu8 %zmm0,(%rdi)
        {{0xF3, 0x48, 0xAB}, X86Op::Stos, 8},                                     // rep stosq
        {{0x0F, 0x95, 0x07}, X86Op::Setcc, 1},                                    // setne (%rdi)
        {{0xF3, 0x66, 0xA5}, X86Op::Movs, 2},                                     // rep movsw
        {{0xA2, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00}, X86Op::Mov, 1},  // movabs %al,0xA0000
    };
    for (const Decoded& c : cases) {
        X86Instruction in;
        ASSERT_TRUE(emulated::decodeX86(c.bytes.data(), in)) << int(c.bytes[0]);
        EXPECT_EQ(in.op, c.op) << int(c.bytes[0]);
        EXPECT_EQ(in.size, c.size) << int(c.bytes[0]);
        EXPECT_EQ(in.length, c.bytes.size()) << int(c.bytes[0]);
    }
    X86Instruction in;
    ASSERT_TRUE(emulated::decodeX86(std::vector<uint8_t>{0x62, 0xE1, 0xFE, 0x28, 0x7F, 0x47, 0x01}.data(), in));
    // The ModRM byte alone names register 0; an inverted bit in the EVEX prefix adds 16.
    EXPECT_EQ(in.reg, 16);
    EXPECT_EQ(in.disp, 32);  // the compressed displacement times the vector
    // These are valid instructions with a memory operand that the decoder does not handle; it has
    // to say so by returning false instead of guessing a length.
    const std::vector<uint8_t> unknown[] = {{0x86, 0x07}, {0x0F, 0xB0, 0x0F}, {0x0F, 0xC3, 0x07}, {0xD9, 0x07}};
    for (const auto& bytes : unknown) EXPECT_FALSE(emulated::decodeX86(bytes.data(), in)) << int(bytes[0]);
}

}  // namespace
}  // namespace quorvan
#endif
