/*
 * conio.h - ports (inp, outp, inpw, outpw, inpd, outpd) and the console:
 * the keyboard (kbhit, getch, getche, ungetch) and text output to the
 * emulated screen (putch, cputs, cprintf).
 */
#ifndef QUORVAN_DOS_CONIO_H
#define QUORVAN_DOS_CONIO_H

#include "_qvdos_keywords.h"
#include "_qvdos_ports.h"
#include "_qvdos_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* getch, and the character shown. */
int getche(void);
/* Puts `character` back: the next getch gives it. */
int ungetch(int character);
/* Text at the cursor of the emulated screen, as the BIOS teletype writes it
 * ("\n" moves down only; write "\r\n"). Return the character, 0 or the
 * count of characters. */
int putch(int character);
int cputs(const char *text);
int cprintf(const char *format, ...);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_CONIO_H */
