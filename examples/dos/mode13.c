/* mode13.c - a mode 13h program as the real-mode compilers had it: int86 to
 * set the mode, a far pointer to A000h from MK_FP, the palette through the
 * DAC ports, the retrace from port 3DAh, kbhit to stop.
 *
 *   qvcc mode13.c -o mode13
 */
#include <conio.h>
#include <dos.h>

unsigned char far *vga;

void set_mode(unsigned char mode) {
    union REGS r;
    r.h.ah = 0x00;
    r.h.al = mode;
    int86(0x10, &r, &r);
}

void wait_retrace(void) {
    while (inportb(0x3DA) & 8);
    while (!(inportb(0x3DA) & 8));
}

void set_colour(int index, int red, int green, int blue) {
    outportb(0x3C8, index);
    outportb(0x3C9, red);
    outportb(0x3C9, green);
    outportb(0x3C9, blue);
}

int main() {
    int x, y, i, frame;

    set_mode(0x13);
    vga = (unsigned char far *)MK_FP(0xA000, 0);

    /* A grey ramp and a fire ramp. */
    for (i = 0; i < 64; i++) {
        set_colour(i, i, i, i);
        set_colour(64 + i, 63, i, 0);
        set_colour(128 + i, 63 - i, 0, i);
        set_colour(192 + i, 0, i, 63 - i);
    }
    for (y = 0; y < 200; y++)
        for (x = 0; x < 320; x++) vga[y * 320 + x] = (unsigned char)(x + y);
    for (y = 60; y < 140; y++)
        for (x = 100; x < 220; x++) vga[y * 320 + x] = (unsigned char)(64 + (y - 60) * 63 / 80);

    /* Turn the grey ramp until a key, 70 frames at most. */
    for (frame = 0; frame < 70 && !kbhit(); frame++) {
        wait_retrace();
        for (i = 0; i < 64; i++) set_colour(i, (i + frame) & 63, i, (i * 2 + frame) & 63);
    }
    if (kbhit()) getch();

    set_mode(0x03);
    return 0;
}
