/*
 * sys/segments.h - the program's own selectors: offsets in _my_ds() are the
 * program's pointers (as in a flat 32-bit program), so
 * movedata(_dos_ds, 0xA0000, _my_ds(), (unsigned)buffer, n) fills `buffer`.
 * That needs pointers of 32 bits: the default qvcc build.
 */
#ifndef QUORVAN_DOS_SYS_SEGMENTS_H
#define QUORVAN_DOS_SYS_SEGMENTS_H

#ifdef __cplusplus
extern "C" {
#endif

unsigned short _my_ds(void);
unsigned short _my_cs(void);
unsigned short _my_ss(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_SYS_SEGMENTS_H */
