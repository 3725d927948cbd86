/*
 * Far pointers in one flat address space, shared by dos.h and i86.h.
 *
 * MK_FP(segment, offset) is the host pointer of linear address
 * segment * 16 + offset in the emulated PC's memory (MK_FP(0xA000, 0) is the
 * mode 13h screen); a selector that DPMI handed out (a conventional-memory
 * block, a mapping) gives its base + offset instead. FP_SEG and FP_OFF take a
 * pointer apart again: segment and offset (0-15) inside the first megabyte,
 * and the program's own _my_ds() with the pointer as offset elsewhere, as in
 * a flat 32-bit program.
 */
#ifndef QUORVAN_DOS_POINTERS_H
#define QUORVAN_DOS_POINTERS_H

#ifdef __cplusplus
extern "C" {
#endif

void *__qv_dos_mk_fp(unsigned int segment, unsigned long offset);
unsigned short __qv_dos_fp_seg(const volatile void *pointer);
unsigned long __qv_dos_fp_off(const volatile void *pointer);

#ifdef __cplusplus
}
#endif

#define MK_FP(segment, offset) __qv_dos_mk_fp((unsigned int)(segment), (unsigned long)(offset))
#define FP_SEG(pointer) __qv_dos_fp_seg(pointer)
#define FP_OFF(pointer) __qv_dos_fp_off(pointer)

#endif /* QUORVAN_DOS_POINTERS_H */
