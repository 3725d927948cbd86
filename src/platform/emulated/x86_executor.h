// Carries out one decoded x86-64 instruction (x86_decoder.h) on a register
// file and a memory that the caller provides: the memory tells whether an
// access reached the trapped display window, so that the caller knows when a
// run of emulated instructions has left it.
#pragma once

#include <cstdint>

#include "platform/emulated/x86_decoder.h"

namespace quorvan::emulated {

// Register numbers as the instruction set numbers them: 0 RAX, 1 RCX, 2 RDX,
// 3 RBX, 4 RSP, 5 RBP, 6 RSI, 7 RDI, 8-15 R8-R15.
// The arithmetic flags of the last flag-setting operation, worked out only
// when something reads them (most loops read ZF alone, from the result).
struct X86PendingFlags {
    static constexpr uint8_t kNone = 0xFF, kInc = 8, kDec = 9;
    uint8_t op = kNone;  // an ALU operation (0-7), kInc or kDec
    uint8_t size = 0;
    uint64_t a = 0, b = 0, r = 0, carryIn = 0;
};

class X86Context {
public:
    uint64_t gpr[16] = {};
    uint64_t rip = 0;
    uint64_t flags = 0;  // with `pending` still to be applied
    X86PendingFlags pending;

    // `n` bytes at `address`, in ascending order, one byte access each where
    // they lie in the window. Return whether any byte lay in the window.
    virtual bool read(uint64_t address, uint8_t* out, unsigned n) = 0;
    virtual bool write(uint64_t address, const uint8_t* in, unsigned n) = 0;
    // Vector register `reg` (0-31): its 64 bytes; a write of `n` bytes that
    // clears the register's bytes from `n` up to `clearTo` (0: keep them).
    virtual void vectorRead(unsigned reg, uint8_t out[64]) = 0;
    virtual void vectorWrite(unsigned reg, const uint8_t* in, unsigned n, unsigned clearTo) = 0;
    virtual uint64_t opmask(unsigned k) = 0;

protected:
    ~X86Context() = default;
};

enum class X86Step : uint8_t {
    Plain,        // done; no byte in the window
    Window,       // done; some byte in the window
    Unsupported,  // nothing done
};

X86Step executeX86(const X86Instruction& in, X86Context& cpu);

// executeX86, or a quicker function that does the same for this one
// instruction (the register moves, arithmetic and branches of loops).
using X86Handler = X86Step (*)(const X86Instruction& in, X86Context& cpu);
X86Handler x86HandlerFor(const X86Instruction& in);

// Applies the pending flags to `flags`.
void x86SettleFlags(X86Context& cpu);

// The effective address of a memory operand (RIP-relative from the end of
// the instruction).
uint64_t x86Address(const X86Instruction& in, const X86Context& cpu);

}  // namespace quorvan::emulated
