/* Mode X through a far pointer, as a game draws it: each plane under its
 * map mask, then each read back through the read map select. Only a window
 * whose accesses go through the VGA's logic gives every plane its own
 * bytes; plain memory would hold the last plane's. Exit status 0 when all
 * four planes are right. */
#include <dos.h>

int main(void) {
    union REGS r;
    unsigned char far *vga = MK_FP(0xA000, 0);
    unsigned plane, i;
    unsigned long wrong = 0;
    r.x.ax = 0x13;
    int86(0x10, &r, &r);
    outportb(0x3C4, 4);
    outportb(0x3C5, 6); /* chain-4 off: unchained */
    for (plane = 0; plane < 4; ++plane) {
        outportb(0x3C4, 2);
        outportb(0x3C5, (unsigned char)(1 << plane));
        for (i = 0; i < 19200; ++i) vga[i] = (unsigned char)(i * 4 + plane);
    }
    for (plane = 0; plane < 4; ++plane) {
        outportb(0x3CE, 4);
        outportb(0x3CF, (unsigned char)plane);
        for (i = 0; i < 19200; ++i)
            if (vga[i] != (unsigned char)(i * 4 + plane)) ++wrong;
    }
    r.x.ax = 0x03;
    int86(0x10, &r, &r);
    return wrong != 0;
}
