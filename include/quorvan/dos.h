/*
 * quorvan/dos.h - the DOS-extender calls a graphics program uses, over the
 * emulated PC: code written for a 32-bit DOS extender runs with only its
 * call names changed.
 *
 *   union REGS r;  struct SREGS s;
 *   r.x.eax = 0x4F02; r.x.ebx = 0x4101; int386(0x10, &r, &r);   VBE mode
 *   r.x.eax = 0x0800; ... int386(0x31, &r, &r);                  DPMI map
 *   uint8_t *frame = qv_machine_linear(linear, size);  where DOS code wrote
 *                                                      (uint8_t *)linear
 *   outp(0x3C8, 0); outp(0x3C9, 63); ...                         palette
 *   while (!(inp(0x3DA) & 8)) {}                                 retrace
 *   r.h.ah = 0x00; int386(0x16, &r, &r);                         a key
 *   r.x.eax = 0x0003; int386(0x33, &r, &r);                      the mouse
 *
 * Interrupts 10h, 16h and 33h take ES:DI as a real-mode segment:offset, as
 * the real-mode BIOS does: use a conventional-memory block from DPMI 0100h
 * and reach it through qv_machine_linear(segment * 16, size). Interrupt 31h
 * takes selectors: for 0300h put the real-mode call structure in such a
 * block (its selector in ES) or in memory of your own behind
 * qv_machine_client_selector(). After every call cflag is the carry flag
 * and flags all flags (ZF is bit 6: interrupt 16h 01h sets it when no key
 * is waiting). quorvan/machine.h describes each interrupt and port.
 */
#ifndef QUORVAN_DOS_H
#define QUORVAN_DOS_H

#include <stdint.h>
#include <string.h>

#include "quorvan/machine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The 32-bit compilers' register union, with the segment registers that
 * int386x passes kept beside them. */
union REGS {
    struct {
        uint32_t eax, ebx, ecx, edx, esi, edi;
        uint32_t cflag;
        uint16_t es, ds;
        uint32_t flags;
    } x;
    struct {
        uint16_t ax, _ax, bx, _bx, cx, _cx, dx, _dx, si, _si, di, _di;
        uint32_t cflag;
        uint16_t es, ds;
        uint16_t flags, _flags;
    } w;
    struct {
        uint8_t al, ah, _a[2], bl, bh, _b[2], cl, ch, _c[2], dl, dh, _d[2];
    } h;
};

struct SREGS {
    uint16_t es, cs, ss, ds, fs, gs;
};

/* The same layout as QV_REGS, so a copy converts one into the other. */
typedef char qv_dos_regs_size_check[sizeof(union REGS) == sizeof(QV_REGS) ? 1 : -1];

/* Interrupt `vector` with the registers of `in` (ES and DS included);
 * `out` receives them after the call and may be `in`. Returns EAX. An
 * interrupt the emulated PC lacks leaves the registers as they were. */
static inline int int386(int vector, const union REGS *in, union REGS *out) {
    QV_REGS r;
    memcpy(&r, in, sizeof r);
    qv_machine_int86(vector, &r);
    memcpy(out, &r, sizeof r);
    return (int)out->x.eax;
}

/* The same with ES and DS from `segments`, which receives them back. */
static inline int int386x(int vector, const union REGS *in, union REGS *out, struct SREGS *segments) {
    QV_REGS r;
    memcpy(&r, in, sizeof r);
    r.x.es = segments->es;
    r.x.ds = segments->ds;
    qv_machine_int86(vector, &r);
    segments->es = r.x.es;
    segments->ds = r.x.ds;
    memcpy(out, &r, sizeof r);
    return (int)out->x.eax;
}

/* The names some compilers give the same calls. */
static inline int int86(int vector, const union REGS *in, union REGS *out) { return int386(vector, in, out); }
static inline int int86x(int vector, const union REGS *in, union REGS *out, struct SREGS *segments) {
    return int386x(vector, in, out, segments);
}

/* Port input and output: a byte, or a word as two bytes (low at `port`,
 * high at `port` + 1, as OUT DX, AX reaches 8-bit VGA registers). */
static inline unsigned inp(unsigned port) { return qv_machine_inp((uint16_t)port); }
static inline unsigned outp(unsigned port, unsigned value) {
    qv_machine_outp((uint16_t)port, (uint8_t)value);
    return value & 0xFF;
}
static inline unsigned inpw(unsigned port) {
    unsigned low = qv_machine_inp((uint16_t)port);
    return low | (unsigned)qv_machine_inp((uint16_t)(port + 1)) << 8;
}
static inline unsigned outpw(unsigned port, unsigned value) {
    qv_machine_outp((uint16_t)port, (uint8_t)value);
    qv_machine_outp((uint16_t)(port + 1), (uint8_t)(value >> 8));
    return value & 0xFFFF;
}

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_H */
