/*
 * pc.h - ports (outportb, inportb, ...), the speaker (sound, nosound) and
 * the keyboard (kbhit, getkey). A word or long goes to a port as bytes, low
 * first, at port, port + 1, ... (as OUT DX, AX reaches 8-bit VGA
 * registers). Ports the emulated PC lacks read FFh and ignore writes
 * (one line on standard error, once per port).
 */
#ifndef QUORVAN_DOS_PC_H
#define QUORVAN_DOS_PC_H

#include "_qvdos_ports.h"
#include "_qvdos_system.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Waits for a key and takes it: the character, or 100h + the scan code for
 * a key without one. */
int getkey(void);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_PC_H */
