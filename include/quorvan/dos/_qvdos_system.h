/*
 * Waiting, the speaker, the interrupt flag and the keyboard, shared by
 * dos.h, i86.h, pc.h and conio.h.
 */
#ifndef QUORVAN_DOS_SYSTEM_H
#define QUORVAN_DOS_SYSTEM_H

#ifdef __cplusplus
extern "C" {
#endif

/* Waits `milliseconds` of the emulated clock (headless it skips ahead). */
void delay(unsigned milliseconds);
/* The speaker through timer 2 (ports 42h, 43h) and port 61h. */
void sound(int frequency);
void nosound(void);
/* DPMI 0900h and 0901h: the virtual interrupt flag. */
void _disable(void);
void _enable(void);
void disable(void);
void enable(void);

/* Whether a key is waiting in the BIOS keyboard buffer. */
int kbhit(void);
/* Waits for a key and takes it: its character; for a key without one
 * (arrows, function keys) 0, and the next call gives its scan code. Where
 * no key can ever come (headless, buffer empty) 0 at once. */
int getch(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_SYSTEM_H */
