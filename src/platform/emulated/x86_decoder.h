// Decodes one x86-64 instruction of the forms that programs use to reach
// display memory through a pointer, and of the plain register arithmetic and
// branches of the loops around them: moves of 1, 2, 4 and 8 bytes, movzx and
// movsx, the arithmetic and logic group to and from memory, test, inc and
// dec, shifts, lea, cmov, jumps, the string moves and stores (with rep), and
// the SSE, AVX and AVX-512 moves of whole vectors that compilers and the C
// library's memset and memcpy use. Anything else decodes as unknown.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

enum class X86Op : uint8_t {
    Unknown,
    Nop,
    Mov,        // reg <-> r/m (toMemory: r/m is the destination)
    MovImm,     // r/m or register <- immediate
    MovExtend,  // reg <- zero- or sign-extended r/m (srcSize bytes)
    Alu,        // aluOp: 0 add, 1 or, 2 adc, 3 sbb, 4 and, 5 sub, 6 xor, 7 cmp
    AluImm,     // r/m op= immediate
    Test,       // r/m & reg
    TestImm,    // r/m & immediate
    IncDec,     // aluOp 0 inc, 1 dec
    NotNeg,     // aluOp 2 not, 3 neg
    Shift,      // aluOp 4 shl, 5 shr, 7 sar; count in imm, or CL when countInCl
    Lea,
    Cmov,       // cond in aluOp
    Setcc,      // r/m8 <- cond in aluOp
    Jcc,        // cond in aluOp, target rip + length + imm
    Jmp,
    Movs,       // string move, `size` bytes per element
    Stos,       // string store of AL/AX/EAX/RAX
    VecLoad,    // vector register <- memory, `size` bytes
    VecStore,   // memory <- vector register, `size` bytes
};

struct X86Instruction {
    X86Op op = X86Op::Unknown;
    uint8_t length = 0;
    uint8_t size = 0;     // operand bytes: 1, 2, 4, 8; vectors 4 to 64
    uint8_t srcSize = 0;  // MovExtend: the bytes read
    uint8_t aluOp = 0;
    bool toMemory = false;   // r/m is the destination
    bool hasMemory = false;  // r/m names memory (else register rm)
    bool rex = false;        // any REX prefix: byte registers 4-7 are SPL-DIL
    bool signExtend = false;
    bool countInCl = false;
    bool address32 = false;  // 67h: addresses wrap at 4 GB
    bool otherSegment = false;  // FS or GS override: not emulated
    bool absolute = false;   // A0h-A3h: the address is the immediate
    uint8_t rep = 0;         // F3h or F2h, or 0
    uint8_t reg = 0;         // ModRM reg with REX.R (vectors: 0-31)
    uint8_t rm = 0;          // ModRM rm register when !hasMemory
    int8_t base = -1;        // -1 none, 16 RIP-relative
    int8_t index = -1;
    uint8_t scale = 1;
    int32_t disp = 0;
    int64_t imm = 0;
    // Vectors: bytes of the register that a load clears above `size` (16
    // for SSE, 64 for VEX and EVEX), the AVX-512 write mask (0 none) with its
    // element size, and zeroing rather than merging.
    uint8_t vecClearTo = 0;
    uint8_t maskReg = 0;
    uint8_t elementSize = 0;
    bool zeroMasking = false;
};

// Decodes the instruction at `code` (reading no more bytes than it has, at
// most 15). Returns false for a form not listed above.
bool decodeX86(const uint8_t* code, X86Instruction& out);

}  // namespace quorvan::emulated
