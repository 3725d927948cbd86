/*
 * Turns the bytes of one x86-64 instruction into an X86Instruction. decodeX86 collects prefixes
 * and REX, then branches on the opcode byte; twoByte takes the 0F map and vexMove the VEX and EVEX
 * forms, and both rely on vectorMove for the vector moves. A shared Reader carries the position
 * through them, so bytes must be fetched in encoding order: opcode, ModRM with its SIB and
 * displacement, then the immediate. Running past the length limit is noted in the Reader and
 * checked before a result is accepted, and a failed decode leaves the caller's object untouched.
 */
#include "platform/emulated/x86_decoder.h"

#include <cstring>

namespace quorvan::emulated {

namespace {

// The architecture's limit for one instruction, prefixes included.
constexpr unsigned kMaxLength = 15;

// A cursor over the code bytes. Once the limit is reached, byte() hands out zeros and sets `over`,
// so the decoding steps need no check after each read.
struct Reader {
    const uint8_t* code;
    unsigned at = 0;
    bool over = false;

    uint8_t byte() {
        if (at >= kMaxLength) {
            over = true;
            return 0;
        }
        return code[at++];
    }
    // Little-endian and sign-extended from its width: FE FF FF FF read as 4 bytes gives -2.
    // Callers that want an unsigned value, such as a shift count or a 32-bit absolute address,
    // mask it afterwards.
    int64_t immediate(unsigned bytes) {
        uint64_t v = 0;
        for (unsigned i = 0; i < bytes; ++i) v |= uint64_t{byte()} << (8 * i);
        switch (bytes) {
            case 1: return static_cast<int8_t>(v);
            case 2: return static_cast<int16_t>(v);
            case 4: return static_cast<int32_t>(v);
            default: return static_cast<int64_t>(v);
        }
    }
};

// The ModRM byte and what follows it. `rexR/X/B` extend reg, index and
// base; `dispScale` multiplies an 8-bit displacement (EVEX's compressed
// displacement).
void modrm(Reader& r, X86Instruction& in, unsigned rexR, unsigned rexX, unsigned rexB, unsigned dispScale = 1) {
    const uint8_t m = r.byte();
    const unsigned mod = m >> 6;
    in.reg = static_cast<uint8_t>(((m >> 3) & 7) | (rexR << 3));
    const unsigned rm = m & 7;
    if (mod == 3) {
        in.hasMemory = false;
        in.rm = static_cast<uint8_t>(rm | (rexB << 3));
        return;
    }
    in.hasMemory = true;
    // Tested before REX.B is added, so r12 as base needs a SIB byte just as rsp does.
    if (rm == 4) {
        const uint8_t sib = r.byte();
        in.scale = static_cast<uint8_t>(1u << (sib >> 6));
        const unsigned index = ((sib >> 3) & 7) | (rexX << 3);
        // Index 4 means no index, but with REX.X it becomes 12, a real register, so the test is on
        // the extended number.
        in.index = index == 4 ? -1 : static_cast<int8_t>(index);
        const unsigned base = sib & 7;
        // Base 5 with mod 0 stands for a bare 32-bit displacement, whatever REX.B says; rbp or r13
        // as base has to come with mod 1 or 2.
        if (base == 5 && mod == 0) {
            in.base = -1;
            in.disp = static_cast<int32_t>(r.immediate(4));
            return;
        }
        in.base = static_cast<int8_t>(base | (rexB << 3));
    } else if (rm == 5 && mod == 0) {
        // The displacement counts from the end of the instruction, whose length is not known yet;
        // 16 leaves that sum to the executor.
        in.base = 16;
        in.disp = static_cast<int32_t>(r.immediate(4));
        return;
    } else {
        in.base = static_cast<int8_t>(rm | (rexB << 3));
    }
    if (mod == 1) in.disp = static_cast<int32_t>(r.immediate(1) * static_cast<int64_t>(dispScale));
    if (mod == 2) in.disp = static_cast<int32_t>(r.immediate(4));
}

// The SSE moves of map 0F by opcode and mandatory prefix (0, 66h, F3h,
// F2h); VEX and EVEX share them. Returns false for any other.
bool vectorMove(uint8_t op, uint8_t prefix, bool w, X86Instruction& in) {
    switch (op) {
        case 0x10: case 0x11:  // movups, movupd, movss, movsd
            in.op = op == 0x10 ? X86Op::VecLoad : X86Op::VecStore;
            // F3h and F2h are the scalar forms of 4 and 8 bytes; 16 marks a whole vector, which
            // vexMove may widen.
            in.size = prefix == 0xF3 ? 4 : prefix == 0xF2 ? 8 : 16;
            in.elementSize = prefix == 0x66 || prefix == 0xF2 ? 8 : 4;
            return true;
        case 0x28: case 0x29:  // movaps, movapd
            if (prefix == 0xF3 || prefix == 0xF2) return false;
            in.op = op == 0x28 ? X86Op::VecLoad : X86Op::VecStore;
            in.size = 16;
            in.elementSize = prefix == 0x66 ? 8 : 4;
            return true;
        case 0x2B:  // movntps, movntpd
            if (prefix == 0xF3 || prefix == 0xF2) return false;
            in.op = X86Op::VecStore;
            in.size = 16;
            in.elementSize = 4;
            return true;
        case 0x6F: case 0x7F:  // movdqa, movdqu (vmovdqa32/64, vmovdqu8/16/32/64)
            if (prefix == 0) return false;
            in.op = op == 0x6F ? X86Op::VecLoad : X86Op::VecStore;
            in.size = 16;
            // F2h selects 1- or 2-byte elements, the other prefixes 4- or 8-byte ones. The size
            // decides how many bytes one bit of an AVX-512 mask covers.
            in.elementSize = prefix == 0xF2 ? (w ? 2 : 1) : (w ? 8 : 4);
            return true;
        case 0xE7:  // movntdq
            if (prefix != 0x66) return false;
            in.op = X86Op::VecStore;
            in.size = 16;
            in.elementSize = 4;
            return true;
        case 0xD6:  // movq m64 <- xmm
            if (prefix != 0x66) return false;
            in.op = X86Op::VecStore;
            in.size = 8;
            in.elementSize = 8;
            return true;
        case 0x7E:  // movq xmm <- m64 (F3h); movd/movq r/m <- xmm (66h)
            if (prefix == 0xF3) {
                in.op = X86Op::VecLoad;
                in.size = 8;
            } else if (prefix == 0x66) {
                in.op = X86Op::VecStore;
                in.size = w ? 8 : 4;
            } else {
                return false;
            }
            in.elementSize = in.size;
            return true;
        case 0x6E:  // movd/movq xmm <- r/m
            if (prefix != 0x66) return false;
            in.op = X86Op::VecLoad;
            in.size = w ? 8 : 4;
            in.elementSize = in.size;
            return true;
        default:
            return false;
    }
}

// The opcodes after 0Fh, which the caller has consumed. Condition codes are the low four bits of
// the opcode, so 0F 85 is Jcc with condition 5, not equal. What matches no integer form is offered
// to vectorMove with the last mandatory prefix.
bool twoByte(Reader& r, X86Instruction& in, uint8_t rex, uint8_t prefix, unsigned opSize) {
    const uint8_t op = r.byte();
    const unsigned R = (rex >> 2) & 1, X = (rex >> 1) & 1, B = rex & 1;
    if (op >= 0x80 && op <= 0x8F) {
        in.op = X86Op::Jcc;
        in.aluOp = op & 0x0F;
        in.imm = r.immediate(4);
        return true;
    }
    if (op >= 0x90 && op <= 0x9F) {
        in.op = X86Op::Setcc;
        in.aluOp = op & 0x0F;
        in.size = 1;
        in.toMemory = true;
        modrm(r, in, R, X, B);
        return true;
    }
    if (op >= 0x40 && op <= 0x4F) {
        in.op = X86Op::Cmov;
        in.aluOp = op & 0x0F;
        in.size = static_cast<uint8_t>(opSize);
        modrm(r, in, R, X, B);
        return true;
    }
    switch (op) {
        case 0x1F:  // nop r/m
            in.op = X86Op::Nop;
            // The operand is parsed for its length alone. With hasMemory cleared, the executor
            // computes no address and does not refuse padding that carries an FS or GS prefix.
            modrm(r, in, R, X, B);
            in.hasMemory = false;
            return true;
        case 0xB6: case 0xB7: case 0xBE: case 0xBF:
            in.op = X86Op::MovExtend;
            in.size = static_cast<uint8_t>(opSize);
            in.srcSize = (op & 1) ? 2 : 1;
            in.signExtend = op >= 0xBE;
            modrm(r, in, R, X, B);
            return true;
        default:
            break;
    }
    const uint8_t mandatory = prefix;
    if (!vectorMove(op, mandatory, (rex >> 3) & 1, in)) return false;
    in.vecClearTo = 16;
    // movss/movsd/movq/movd loads from memory clear the rest of the XMM register.
    modrm(r, in, R, X, B);
    if (!in.hasMemory) return false;  // register forms touch no memory
    if (in.op == X86Op::VecLoad && in.size == 16) in.vecClearTo = 0;  // legacy SSE keeps the upper lanes
    return true;
}

// VEX (C4h/C5h) and EVEX (62h) moves of map 0F.
bool vexMove(Reader& r, X86Instruction& in, uint8_t first, bool address32) {
    unsigned R, X = 0, B = 0, W = 0, L = 0, pp, map = 1, Rp = 0, vvvvOk = 1;
    unsigned aaa = 0, z = 0, bcast = 0;
    bool evex = first == 0x62;
    if (first == 0xC5) {
        const uint8_t p = r.byte();
        // VEX and EVEX store the register extension bits inverted, hence the negations in the
        // three branches. C5 FC 10 00 gives R 0, vvvv 1111, L 1 and pp 0: a 32-byte load from
        // [rax] into register 0.
        R = !(p >> 7);
        vvvvOk = ((p >> 3) & 0xF) == 0xF;
        L = (p >> 2) & 1;
        pp = p & 3;
    } else if (first == 0xC4) {
        const uint8_t p0 = r.byte(), p1 = r.byte();
        R = !(p0 >> 7), X = !((p0 >> 6) & 1), B = !((p0 >> 5) & 1);
        map = p0 & 0x1F;
        W = p1 >> 7;
        vvvvOk = ((p1 >> 3) & 0xF) == 0xF;
        L = (p1 >> 2) & 1;
        pp = p1 & 3;
    } else {
        const uint8_t p0 = r.byte(), p1 = r.byte(), p2 = r.byte();
        R = !(p0 >> 7), X = !((p0 >> 6) & 1), B = !((p0 >> 5) & 1), Rp = !((p0 >> 4) & 1);
        map = p0 & 3;
        if (p0 & 0x0C) return false;
        if (!(p1 & 4)) return false;
        W = p1 >> 7;
        vvvvOk = ((p1 >> 3) & 0xF) == 0xF && ((p2 >> 3) & 1);
        pp = p1 & 3;
        z = p2 >> 7;
        L = (p2 >> 5) & 3;
        bcast = (p2 >> 4) & 1;
        aaa = p2 & 7;
        if (L == 3) return false;
    }
    (void)address32;
    // vvvv is 1111 when no second source is named; any other value means a three-operand form.
    // Broadcast repeats one element, which the executor has no path for.
    if (map != 1 || !vvvvOk || bcast) return false;
    static constexpr uint8_t kPrefix[4] = {0, 0x66, 0xF3, 0xF2};
    const uint8_t op = r.byte();
    if (!vectorMove(op, kPrefix[pp], W, in)) return false;
    const unsigned vectorBytes = 16u << L;
    // 16 << L gives 16, 32 or 64; the scalar sizes 4 and 8 must not grow with it.
    if (in.size == 16) in.size = static_cast<uint8_t>(vectorBytes);
    if (!evex) {
        // VEX vmovdqu/vmovdqa: the element size does not matter, no mask.
        if (op == 0x6F || op == 0x7F) in.elementSize = 4;
    }
    // EVEX scales an 8-bit displacement by the access size, so the size has to be final here:
    // displacement 2 on a 64-byte move means 128 bytes.
    modrm(r, in, R, X, B, evex ? in.size : 1);
    if (!in.hasMemory) return false;  // register to register: not a memory access
    in.reg = static_cast<uint8_t>(in.reg | (Rp << 4));
    in.vecClearTo = 64;
    in.maskReg = static_cast<uint8_t>(aaa);
    in.zeroMasking = z;
    // Zeroing applies to a register destination; with a memory one the encoding is invalid.
    if (z && in.op == X86Op::VecStore) return false;
    return true;
}

}  // namespace

bool decodeX86(const uint8_t* code, X86Instruction& out) {
    X86Instruction in;
    Reader r{code};
    uint8_t rex = 0;
    uint8_t mandatory = 0;  // the last of 66h, F2h, F3h
    bool opSize16 = false;
    uint8_t b;
    // Legacy prefixes may come in any order and repeat. Each pass takes a byte, so the Reader's
    // limit ends even a run of nothing but prefixes.
    for (;;) {
        b = r.byte();
        if (r.over) return false;
        if (b == 0x66) {
            opSize16 = true;
            mandatory = b;
        } else if (b == 0xF2 || b == 0xF3) {
            in.rep = b;
            mandatory = b;
        } else if (b == 0x67) {
            in.address32 = true;
        } else if (b == 0x2E || b == 0x3E || b == 0x26 || b == 0x36 || b == 0xF0) {
        } else if (b == 0x64 || b == 0x65) {
            in.otherSegment = true;
        } else {
            break;
        }
    }
    // REX counts only directly before the opcode. A legacy prefix after it lands in the opcode
    // tests below, matches none and is refused.
    if ((b & 0xF0) == 0x40) {
        rex = b;
        in.rex = true;
        b = r.byte();
    }
    const unsigned R = (rex >> 2) & 1, X = (rex >> 1) & 1, B = rex & 1, W = (rex >> 3) & 1;
    const unsigned opSize = W ? 8 : opSize16 ? 2 : 4;
    // Immediates stop at 4 bytes even with 8-byte operands, where they are sign-extended; the
    // B8h-BFh moves are the exception and can read 8.
    auto immSize = [&] { return opSize == 2 ? 2u : 4u; };
    bool ok = true;
    // The arithmetic operations fill rows of eight opcodes: bits 3-5 are the operation, bits 0-2
    // the form. 2Bh is operation 5, sub, in form 3: full size, register from r/m. Forms 4 and 5
    // take the accumulator and an immediate.
    if (b < 0x40 && (b & 7) < 6) {
        in.aluOp = b >> 3;
        const unsigned form = b & 7;
        in.size = static_cast<uint8_t>(form & 1 ? opSize : 1);
        if (form < 4) {
            in.op = X86Op::Alu;
            in.toMemory = form < 2;
            modrm(r, in, R, X, B);
        } else {
            in.op = X86Op::AluImm;
            in.hasMemory = false;
            in.rm = 0;
            in.imm = r.immediate(form == 4 ? 1 : immSize());
        }
    } else if (b == 0x0F) {
        ok = twoByte(r, in, rex, mandatory, opSize);
    } else if (b == 0xC4 || b == 0xC5 || b == 0x62) {
        if (rex || opSize16 || in.rep) return false;
        ok = vexMove(r, in, b, in.address32);
    } else if (b == 0x63) {
        // With REX.W this sign-extends 4 bytes to 8; without it nothing is extended and it acts as
        // a plain move.
        in.op = W ? X86Op::MovExtend : X86Op::Mov;
        in.size = static_cast<uint8_t>(opSize);
        in.srcSize = 4;
        in.signExtend = true;
        modrm(r, in, R, X, B);
    } else if (b >= 0x70 && b <= 0x7F) {
        in.op = X86Op::Jcc;
        in.aluOp = b & 0x0F;
        in.imm = r.immediate(1);
    } else if (b >= 0x80 && b <= 0x83 && b != 0x82) {
        in.op = X86Op::AluImm;
        in.size = static_cast<uint8_t>(b == 0x80 ? 1 : opSize);
        modrm(r, in, R, X, B);
        // The reg field selects the operation here, so REX.R's bit is stripped. 83 E8 01 gives reg
        // 5, rm 0 and immediate 1: sub eax, 1.
        in.aluOp = in.reg & 7;
        in.toMemory = true;
        in.imm = r.immediate(b == 0x81 ? immSize() : 1);
    } else if (b == 0x84 || b == 0x85) {
        in.op = X86Op::Test;
        in.size = static_cast<uint8_t>(b == 0x84 ? 1 : opSize);
        modrm(r, in, R, X, B);
    } else if (b >= 0x88 && b <= 0x8B) {
        in.op = X86Op::Mov;
        in.size = static_cast<uint8_t>(b & 1 ? opSize : 1);
        in.toMemory = b < 0x8A;
        modrm(r, in, R, X, B);
    } else if (b == 0x8D) {
        in.op = X86Op::Lea;
        in.size = static_cast<uint8_t>(opSize);
        modrm(r, in, R, X, B);
        ok = in.hasMemory;
    } else if (b == 0x90 && !B) {
        in.op = X86Op::Nop;
    } else if (b >= 0xA0 && b <= 0xA3) {
        in.op = X86Op::Mov;
        in.size = static_cast<uint8_t>(b & 1 ? opSize : 1);
        in.toMemory = b >= 0xA2;
        in.hasMemory = true;
        in.absolute = true;
        in.reg = 0;
        const int64_t address = r.immediate(in.address32 ? 4 : 8);
        // immediate() sign-extends, which would turn the 32-bit address 80000000h into
        // FFFFFFFF80000000h.
        in.imm = in.address32 ? static_cast<int64_t>(static_cast<uint32_t>(address)) : address;
    } else if (b == 0xA4 || b == 0xA5 || b == 0xAA || b == 0xAB) {
        in.op = b < 0xA8 ? X86Op::Movs : X86Op::Stos;
        in.size = static_cast<uint8_t>(b & 1 ? opSize : 1);
        if (in.rep == 0xF2) in.rep = 0xF3;  // REPNE is REP for these
    } else if (b == 0xA8 || b == 0xA9) {
        in.op = X86Op::TestImm;
        in.size = static_cast<uint8_t>(b == 0xA8 ? 1 : opSize);
        in.hasMemory = false;
        in.rm = 0;
        in.imm = r.immediate(b == 0xA8 ? 1 : immSize());
    } else if (b >= 0xB0 && b <= 0xBF) {
        in.op = X86Op::MovImm;
        in.hasMemory = false;
        in.rm = static_cast<uint8_t>((b & 7) | (B << 3));
        in.size = static_cast<uint8_t>(b < 0xB8 ? 1 : opSize);
        in.imm = r.immediate(b < 0xB8 ? 1 : opSize == 8 ? 8 : immSize());
    } else if (b == 0xC0 || b == 0xC1 || b == 0xD0 || b == 0xD1 || b == 0xD2 || b == 0xD3) {
        in.op = X86Op::Shift;
        in.size = static_cast<uint8_t>(b & 1 ? opSize : 1);
        modrm(r, in, R, X, B);
        in.aluOp = in.reg & 7;
        in.toMemory = true;
        // Encoding 6 acts as shl on hardware; the rotates, 0 to 3, are refused on the next line.
        if (in.aluOp == 6) in.aluOp = 4;
        ok = in.aluOp == 4 || in.aluOp == 5 || in.aluOp == 7;
        if (b <= 0xC1) in.imm = r.immediate(1) & 0xFF;
        else if (b <= 0xD1) in.imm = 1;
        else in.countInCl = true;
    } else if (b == 0xC6 || b == 0xC7) {
        in.op = X86Op::MovImm;
        in.size = static_cast<uint8_t>(b == 0xC6 ? 1 : opSize);
        modrm(r, in, R, X, B);
        ok = (in.reg & 7) == 0;
        in.toMemory = true;
        in.imm = r.immediate(b == 0xC6 ? 1 : immSize());
    } else if (b == 0xE9 || b == 0xEB) {
        in.op = X86Op::Jmp;
        in.imm = r.immediate(b == 0xE9 ? 4 : 1);
    } else if (b == 0xF6 || b == 0xF7) {
        in.size = static_cast<uint8_t>(b == 0xF6 ? 1 : opSize);
        modrm(r, in, R, X, B);
        in.toMemory = true;
        const unsigned sub = in.reg & 7;
        // In this group test alone has an immediate, so the reg field must be known before more
        // bytes are read.
        if (sub == 0) {
            in.op = X86Op::TestImm;
            in.imm = r.immediate(b == 0xF6 ? 1 : immSize());
        } else if (sub == 2 || sub == 3) {
            in.op = X86Op::NotNeg;
            in.aluOp = static_cast<uint8_t>(sub);
        } else {
            ok = false;
        }
    } else if (b == 0xFE || b == 0xFF) {
        in.size = static_cast<uint8_t>(b == 0xFE ? 1 : opSize);
        modrm(r, in, R, X, B);
        in.toMemory = true;
        in.op = X86Op::IncDec;
        in.aluOp = in.reg & 7;
        ok = in.aluOp <= 1;
    } else {
        ok = false;
    }
    // Zeros handed out past the limit may have formed a plausible instruction, so `over` is
    // checked even when the form matched.
    if (!ok || r.over) return false;
    in.length = static_cast<uint8_t>(r.at);
    out = in;
    return true;
}

}  // namespace quorvan::emulated
