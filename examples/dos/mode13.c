/* mode13.c - a mode 13h game as the real-mode compilers had it: int86 to
 * set the mode, a far pointer to A000h from MK_FP, the palette through the
 * DAC ports, the retrace from port 3DAh. An interrupt 9 handler keeps a
 * table of held keys from port 60h; the user tick (interrupt 1Ch, 18.2
 * times a second) runs the game at that rate, whatever the frame rate: the
 * arrow keys move the box while they are held, Esc ends.
 *
 *   qvcc mode13.c -o mode13
 */
#include <dos.h>

#define ESC 0x01
#define UP 0x48
#define LEFT 0x4B
#define RIGHT 0x4D
#define DOWN 0x50
#define BOX 40

void interrupt (*old_tick)(void);
void interrupt (*old_keyboard)(void);

volatile unsigned char key[128];
volatile int box_x = 140, box_y = 80, steps, game_over;
unsigned char far *vga;

/* A key's make code sets its entry, its break code (make + 80h) clears
 * it; E0h only says a grey key's code follows. */
void interrupt keyboard_handler(void) {
    unsigned char code = inportb(0x60);
    if (code != 0xE0) key[code & 0x7F] = (code & 0x80) == 0;
    outportb(0x20, 0x20);
}

/* One step of the game a tick; half a minute of steps at most. */
void interrupt tick_handler(void) {
    if (!game_over) {
        if (key[ESC] || steps == 18 * 30) {
            game_over = 1;
        } else {
            if (key[LEFT] && box_x > 0) box_x -= 4;
            if (key[RIGHT] && box_x < 320 - BOX) box_x += 4;
            if (key[UP] && box_y > 0) box_y -= 4;
            if (key[DOWN] && box_y < 200 - BOX) box_y += 4;
            steps++;
        }
    }
    _chain_intr(old_tick);
}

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

/* The background at x, y: a diagonal ramp over all four colour ramps. */
void background(int x0, int y0, int w, int h) {
    int x, y;
    for (y = y0; y < y0 + h; y++)
        for (x = x0; x < x0 + w; x++) vga[y * 320 + x] = (unsigned char)(x + y);
}

/* The box where the game has it (its old place repainted), and the grey
 * ramp turned by the steps. */
void draw(void) {
    static int drawn_x = -1, drawn_y;
    int x = box_x, y = box_y, i, j, s = steps;
    if (drawn_x >= 0) background(drawn_x, drawn_y, BOX, BOX);
    for (j = 0; j < BOX; j++)
        for (i = 0; i < BOX; i++) vga[(y + j) * 320 + x + i] = (unsigned char)(64 + j * 63 / BOX);
    drawn_x = x;
    drawn_y = y;
    for (i = 0; i < 64; i++) set_colour(i, (i + s) & 63, i, (i * 2 + s) & 63);
}

int main() {
    int i;

    set_mode(0x13);
    vga = (unsigned char far *)MK_FP(0xA000, 0);

    /* A grey ramp, a fire ramp and two more. */
    for (i = 0; i < 64; i++) {
        set_colour(i, i, i, i);
        set_colour(64 + i, 63, i, 0);
        set_colour(128 + i, 63 - i, 0, i);
        set_colour(192 + i, 0, i, 63 - i);
    }
    background(0, 0, 320, 200);

    old_keyboard = getvect(0x09);
    old_tick = getvect(0x1C);
    setvect(0x09, keyboard_handler);
    setvect(0x1C, tick_handler);

    /* Draw at every retrace until the game is over. The port reads are
     * where the handlers run. */
    while (!game_over) {
        wait_retrace();
        draw();
    }

    setvect(0x1C, old_tick);
    setvect(0x09, old_keyboard);
    draw();
    set_mode(0x03);
    return 0;
}
