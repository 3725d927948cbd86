/*
 * The register union and segment registers of int86, int86x, int386 and
 * int386x, shared by dos.h and i86.h. One union serves every dialect at
 * once: each member name the DOS compilers used names the same register.
 *
 *   x.eax d.eax      EAX (32 bits)       x.ax w.ax    AX (low 16 bits)
 *   h.al h.ah        AL, AH              x.cflag w.cflag d.cflag  carry (0/1)
 *   x.flags w.flags  FLAGS (bit 0 carry, bit 6 zero)   d.eflags x.eflags
 * and so for EBX/BX/BL/BH, ECX, EDX, ESI/SI, EDI/DI, EBP/BP.
 *
 * Fields are unsigned int and unsigned short, 32 and 16 bits in every
 * build, so the layout is the same with -m32 and -m64.
 */
#ifndef QUORVAN_DOS_REGS_H
#define QUORVAN_DOS_REGS_H

#define __QV_DOS_REG(e, x)        \
    __extension__ union {         \
        unsigned int e;           \
        unsigned short x;         \
    }

/* x (DJGPP, Watcom, real mode) and d (DJGPP). */
struct __qv_dos_dwordregs {
    __QV_DOS_REG(eax, ax);
    __QV_DOS_REG(ebx, bx);
    __QV_DOS_REG(ecx, cx);
    __QV_DOS_REG(edx, dx);
    __QV_DOS_REG(esi, si);
    __QV_DOS_REG(edi, di);
    __QV_DOS_REG(ebp, bp);
    unsigned int cflag;
    __QV_DOS_REG(eflags, flags);
};

/* w (Watcom, DJGPP): the 16-bit halves. */
struct __qv_dos_wordregs {
    unsigned short ax, _upper_ax, bx, _upper_bx, cx, _upper_cx, dx, _upper_dx;
    unsigned short si, _upper_si, di, _upper_di, bp, _upper_bp;
    unsigned int cflag;
    unsigned short flags, _upper_flags;
};

/* h: the bytes. */
struct __qv_dos_byteregs {
    unsigned char al, ah, _upper_al, _upper_ah, bl, bh, _upper_bl, _upper_bh;
    unsigned char cl, ch, _upper_cl, _upper_ch, dl, dh, _upper_dl, _upper_dh;
};

union REGS {
    struct __qv_dos_dwordregs x;
    struct __qv_dos_dwordregs d;
    struct __qv_dos_wordregs w;
    struct __qv_dos_byteregs h;
};

/* Segment registers: real-mode segments for interrupts 10h, 16h, 21h and
 * 33h, selectors for interrupt 31h. */
struct SREGS {
    unsigned short es, cs, ss, ds, fs, gs;
};

#ifdef __cplusplus
extern "C" {
#endif

/* Interrupt `vector` with the registers of `in`; `out` (which may be `in`)
 * gets them back with cflag and flags. Returns EAX. */
int int386(int vector, union REGS *in, union REGS *out);
int int386x(int vector, union REGS *in, union REGS *out, struct SREGS *segments);
int int86(int vector, union REGS *in, union REGS *out);
int int86x(int vector, union REGS *in, union REGS *out, struct SREGS *segments);
/* The program's own segment registers: DS, ES and SS are _my_ds(), CS is
 * _my_cs(). */
void segread(struct SREGS *segments);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_REGS_H */
