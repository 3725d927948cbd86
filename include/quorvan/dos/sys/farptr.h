/*
 * sys/farptr.h - bytes, words and longs at selector:offset. A selector's
 * memory is what its base and limit cover; an access outside it ends the
 * program with one line naming the selector and offset, as a general
 * protection fault would. The "ns" forms use the selector of _farsetsel.
 */
#ifndef QUORVAN_DOS_SYS_FARPTR_H
#define QUORVAN_DOS_SYS_FARPTR_H

#ifdef __cplusplus
extern "C" {
#endif

void _farpokeb(unsigned short selector, unsigned long offset, unsigned char value);
void _farpokew(unsigned short selector, unsigned long offset, unsigned short value);
void _farpokel(unsigned short selector, unsigned long offset, unsigned long value);
unsigned char _farpeekb(unsigned short selector, unsigned long offset);
unsigned short _farpeekw(unsigned short selector, unsigned long offset);
unsigned long _farpeekl(unsigned short selector, unsigned long offset);

void _farsetsel(unsigned short selector);
unsigned short _fargetsel(void);
void _farnspokeb(unsigned long offset, unsigned char value);
void _farnspokew(unsigned long offset, unsigned short value);
void _farnspokel(unsigned long offset, unsigned long value);
unsigned char _farnspeekb(unsigned long offset);
unsigned short _farnspeekw(unsigned long offset);
unsigned long _farnspeekl(unsigned long offset);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_SYS_FARPTR_H */
