/* timer_keys.c - a real-mode game's heartbeat: the timer reprogrammed to
 * 70 Hz through ports 43h and 40h with an interrupt 8 handler that paces the
 * animation (and still calls the BIOS's handler 18.2 times a second, so the
 * clock keeps time), and an interrupt 9 handler that keeps a table of held
 * keys from port 60h. The arrow keys move the square while they are held;
 * Esc ends the program, and so does the end of 70 ticks (a second).
 *
 *   qvcc timer_keys.c -o timer_keys
 */
#include <dos.h>

#define TIMER_HZ 70
#define PIT_HZ 1193182L

void interrupt (*old_timer)(void);
void interrupt (*old_keyboard)(void);

volatile unsigned long ticks;
volatile unsigned long bios_due;
volatile unsigned char key[128];
unsigned char far *vga;

void interrupt timer_handler(void) {
    ticks++;
    /* The BIOS's tick at its own rate: every 65536 input clocks. */
    bios_due += PIT_HZ / TIMER_HZ;
    if (bios_due >= 65536L) {
        bios_due -= 65536L;
        _chain_intr(old_timer);  /* it ends the interrupt itself */
        return;
    }
    outportb(0x20, 0x20);
}

void interrupt keyboard_handler(void) {
    unsigned char code = inportb(0x60);
    if (code != 0xE0) key[code & 0x7F] = (code & 0x80) == 0;
    outportb(0x61, inportb(0x61) | 0x80);  /* acknowledge */
    outportb(0x61, inportb(0x61) & 0x7F);
    outportb(0x20, 0x20);
}

void set_timer(unsigned divisor) {
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
}

void set_mode(unsigned char mode) {
    union REGS r;
    r.h.ah = 0x00;
    r.h.al = mode;
    int86(0x10, &r, &r);
}

void box(int x, int y, int size, unsigned char colour) {
    int i, j;
    for (j = y; j < y + size; j++)
        for (i = x; i < x + size; i++)
            if (i >= 0 && i < 320 && j >= 0 && j < 200) vga[j * 320 + i] = colour;
}

int main() {
    unsigned long last, frame;
    int x = 150, y = 90, i;

    set_mode(0x13);
    vga = (unsigned char far *)MK_FP(0xA000, 0);

    old_timer = getvect(0x08);
    old_keyboard = getvect(0x09);
    setvect(0x08, timer_handler);
    setvect(0x09, keyboard_handler);
    set_timer((unsigned)(PIT_HZ / TIMER_HZ));

    last = ticks;
    for (frame = 0; frame < TIMER_HZ && !key[0x01]; frame++) {
        /* Wait for the next tick. The port read lets the machine run the
         * handlers; a loop over memory alone would wait forever. */
        while (ticks == last) inportb(0x61);
        last = ticks;

        if (key[0x4B]) x -= 2;  /* left */
        if (key[0x4D]) x += 2;  /* right */
        if (key[0x48]) y -= 2;  /* up */
        if (key[0x50]) y += 2;  /* down */

        /* A comet's trail: one dot a tick along a spiral, fading rows. */
        for (i = 0; i < 320; i++) vga[(frame % 200) * 320 + i] = (unsigned char)(16 + frame % 16);
        box((int)(frame * 2 % 320), (int)(20 + frame % 40), 6, (unsigned char)(32 + frame % 72));
        box(x, y, 12, 15);
    }

    set_timer(0);  /* 18.2 Hz again */
    setvect(0x08, old_timer);
    setvect(0x09, old_keyboard);
    set_mode(0x03);
    return 0;
}
