/*
 * sys/nearptr.h - near pointers into all of memory. The emulated PC's
 * memory is one flat window of the program's address space, so near
 * pointers are always on: __djgpp_conventional_base + linear is the host
 * pointer of any linear address the DPMI host handed out (conventional
 * memory, a frame buffer mapped by 0800h); an address that nothing backs
 * faults when touched.
 */
#ifndef QUORVAN_DOS_SYS_NEARPTR_H
#define QUORVAN_DOS_SYS_NEARPTR_H

#ifdef __cplusplus
extern "C" {
#endif

long __qv_dos_conventional_base(void);

/* A long, so that base + linear is a whole pointer in 64-bit builds too. */
#define __djgpp_conventional_base __qv_dos_conventional_base()

/* 1: near pointers are available (always). */
int __djgpp_nearptr_enable(void);
void __djgpp_nearptr_disable(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_SYS_NEARPTR_H */
