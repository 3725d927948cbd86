// Port input and output under every dialect's names (pc.h, dos.h, conio.h).
#include "quorvan/dos/_qvdos_ports.h"
#include "quorvan/machine.h"

namespace {

uint32_t in(unsigned port, int bytes) {
    uint32_t value = 0;
    // The lowest port supplies the lowest byte: 34h at port and 12h at port + 1 read as 1234h. The
    // cast wraps port numbers at 16 bits, so FFFFh is followed by 0.
    for (int i = 0; i < bytes; ++i) value |= uint32_t{qv_machine_inp(static_cast<uint16_t>(port + i))} << (8 * i);
    return value;
}

void out(unsigned port, uint32_t value, int bytes) {
    // Low byte first, to ascending ports: outpw(0x3C4, 0x0F02) sends 02h to 3C4h, then 0Fh to
    // 3C5h. Index and data register pairs rely on this order.
    for (int i = 0; i < bytes; ++i) qv_machine_outp(static_cast<uint16_t>(port + i), static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

extern "C" {

unsigned char inportb(unsigned short port) { return static_cast<unsigned char>(in(port, 1)); }
unsigned short inportw(unsigned short port) { return static_cast<unsigned short>(in(port, 2)); }
unsigned long inportl(unsigned short port) { return in(port, 4); }
void outportb(unsigned short port, unsigned char value) { out(port, value, 1); }
void outportw(unsigned short port, unsigned short value) { out(port, value, 2); }
void outportl(unsigned short port, unsigned long value) { out(port, static_cast<uint32_t>(value), 4); }

unsigned inp(unsigned port) { return in(port, 1); }
unsigned inpw(unsigned port) { return in(port, 2); }
unsigned long inpd(unsigned port) { return in(port, 4); }
unsigned outp(unsigned port, unsigned value) {
    out(port, value, 1);
    // Returns the part of the value that was written, not a reading of the port: 1FFh gives FFh.
    return value & 0xFF;
}
unsigned outpw(unsigned port, unsigned value) {
    out(port, value, 2);
    return value & 0xFFFF;
}
unsigned long outpd(unsigned port, unsigned long value) {
    out(port, static_cast<uint32_t>(value), 4);
    return value & 0xFFFFFFFFul;
}

}  // extern "C"
