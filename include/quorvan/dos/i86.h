/*
 * i86.h - the 32-bit compiler's register union and interrupt calls (int386,
 * int386x, segread), far pointers (MK_FP, FP_SEG, FP_OFF), delay, the
 * speaker and the interrupt flag.
 *
 *   union REGS r;  struct SREGS s;
 *   r.x.eax = 0x0100; r.x.ebx = 16; int386(0x31, &r, &r);   DPMI 0100h
 *   segread(&s); s.es = r.w.dx; ... int386x(0x31, &r, &r, &s);
 */
#ifndef QUORVAN_DOS_I86_H
#define QUORVAN_DOS_I86_H

#include "_qvdos_keywords.h"
#include "_qvdos_pointers.h"
#include "_qvdos_regs.h"
#include "_qvdos_system.h"

#endif /* QUORVAN_DOS_I86_H */
