/*
 * The real-mode compilers' keywords, accepted and meaningless in one flat
 * address space, and the constructs that cannot be honoured, refused at
 * compile time with a message that says why. Included by dos.h, i86.h and
 * conio.h (the headers such programs include); not meant to be included on
 * its own.
 *
 * Inline assembly (asm, _asm; qvcc also refuses __asm and __asm__, which the
 * C library's own headers use, and #pragma aux) would run on the host
 * processor, not on the emulated PC: replace it with int86/int386,
 * inp/outp or the library's calls.
 */
#ifndef QUORVAN_DOS_KEYWORDS_H
#define QUORVAN_DOS_KEYWORDS_H

#define far
#define _far
#define __far
#define near
#define _near
#define __near
#define huge
#define _huge
#define __huge
#define interrupt
#define _interrupt
#define __interrupt
#define _loadds
#define __loadds
#define _saveregs
#define __saveregs
#define cdecl
#define _cdecl
#define __cdecl
#define pascal
#define _pascal
#define __pascal

#ifdef __cplusplus
#define __QV_DOS_REFUSED(message) static_assert(0, message)
#else
#define __QV_DOS_REFUSED(message) _Static_assert(0, message)
#endif
#define __QV_DOS_NO_ASM                                                                                  \
    __QV_DOS_REFUSED("inline assembly cannot run on the emulated PC: use int86/int386, inp/outp or the "  \
                     "library calls instead");
#define asm __QV_DOS_NO_ASM
#define _asm __QV_DOS_NO_ASM

#endif /* QUORVAN_DOS_KEYWORDS_H */
