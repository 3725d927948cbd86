/*
 * dos.h - one header for the 32-bit DOS extenders' and the real-mode
 * compilers' dos.h: the register union (every dialect's member names, see
 * _qvdos_regs.h), int86/int86x/intdos, far pointers (MK_FP, FP_SEG,
 * FP_OFF), ports, delay, the speaker, the interrupt flag and interrupt
 * vectors.
 *
 *   union REGS r;
 *   r.x.ax = 0x0013; int86(0x10, &r, &r);            mode 13h
 *   unsigned char far *screen = MK_FP(0xA000, 0);    its pixels
 *   outportb(0x3C8, 0); outportb(0x3C9, 63);          the palette
 *
 * Interrupts 10h, 16h and 33h reach the emulated BIOS and mouse driver with
 * ES:DI a real-mode segment:offset; 31h is DPMI, with selectors.
 */
#ifndef QUORVAN_DOS_DOS_H
#define QUORVAN_DOS_DOS_H

#include "_qvdos_keywords.h"
#include "_qvdos_pointers.h"
#include "_qvdos_ports.h"
#include "_qvdos_regs.h"
#include "_qvdos_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Interrupt 21h. */
int intdos(union REGS *in, union REGS *out);
int intdosx(union REGS *in, union REGS *out, struct SREGS *segments);

/* An interrupt handler, as the vector calls take and give it. */
typedef void (*__qv_dos_handler)();

/* The handler of interrupt `vector`: until the program sets its own, the
 * BIOS's for 08h (tick count, then 1Ch) and 09h (the keyboard buffer), one
 * that returns at once for the others. The timer calls 08h, the keyboard 09h
 * (the byte at port 60h), at the program's next call into the machine.
 * Setting NULL puts the BIOS's back. */
__qv_dos_handler _dos_getvect(unsigned vector);
void _dos_setvect(unsigned vector, __qv_dos_handler handler);
__qv_dos_handler getvect(int vector);
void setvect(int vector, __qv_dos_handler handler);
/* Passes the interrupt on to `handler` (a handler got from _dos_getvect). */
void _chain_intr(__qv_dos_handler handler);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_DOS_H */
