/*
 * Port input and output under every dialect's names, shared by pc.h, dos.h
 * and conio.h. A word or long is bytes at port, port + 1, ..., low first.
 */
#ifndef QUORVAN_DOS_PORTS_H
#define QUORVAN_DOS_PORTS_H

#ifdef __cplusplus
extern "C" {
#endif

unsigned char inportb(unsigned short port);
unsigned short inportw(unsigned short port);
unsigned long inportl(unsigned short port);
void outportb(unsigned short port, unsigned char value);
void outportw(unsigned short port, unsigned short value);
void outportl(unsigned short port, unsigned long value);

/* Each output returns the value written. */
unsigned inp(unsigned port);
unsigned inpw(unsigned port);
unsigned long inpd(unsigned port);
unsigned outp(unsigned port, unsigned value);
unsigned outpw(unsigned port, unsigned value);
unsigned long outpd(unsigned port, unsigned long value);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_PORTS_H */
