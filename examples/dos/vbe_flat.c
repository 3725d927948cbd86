/* vbe_flat.c - a VBE program as the 32-bit compiler with a DOS extender had
 * it: int386 and int386x, the VBE blocks in conventional memory from DPMI
 * 0100h, the real-mode interrupt through DPMI 0300h, the frame buffer mapped
 * by DPMI 0800h behind a selector of its own, and the console of conio.h.
 * On the frame buffer a small game: interrupt handlers set with _dos_setvect
 * for interrupt 9 (a table of held keys from port 60h) and interrupt 8, the
 * timer set to 60 Hz through ports 43h and 40h, which runs the game at that
 * rate and pulses the orange. The arrow keys move the box while they are
 * held; Esc ends.
 *
 *   qvcc vbe_flat.c -o vbe_flat
 */
#include <conio.h>
#include <dos.h>
#include <i86.h>
#include <string.h>

#define MODE 0x100 /* 640 x 400 */
#define TIMER_HZ 60
#define BOX 24
#define ESC 0x01
#define UP 0x48
#define LEFT 0x4B
#define RIGHT 0x4D
#define DOWN 0x50

void (__interrupt __far *old_timer)(void);
void (__interrupt __far *old_keyboard)(void);

volatile unsigned char key[128];
volatile int box_x = 308, box_y = 188, steps, game_over;

/* A key's make code sets its entry, its break code (make + 80h) clears
 * it; E0h only says a grey key's code follows. */
void __interrupt __far keyboard_handler(void) {
    unsigned char code = inp(0x60);
    if (code != 0xE0) key[code & 0x7F] = (code & 0x80) == 0;
    outp(0x20, 0x20);
}

/* One step of the game a tick; a minute of steps at most. */
void __interrupt __far timer_handler(void) {
    if (!game_over) {
        if (key[ESC] || steps == TIMER_HZ * 60) {
            game_over = 1;
        } else {
            if (key[LEFT] && box_x > 0) box_x -= 4;
            if (key[RIGHT] && box_x < 640 - BOX) box_x += 4;
            if (key[UP] && box_y > 0) box_y -= 4;
            if (key[DOWN] && box_y < 400 - BOX) box_y += 4;
            steps++;
        }
    }
    outp(0x20, 0x20);
}

static void set_timer(unsigned divisor) {
    outp(0x43, 0x36);
    outp(0x40, divisor & 0xFF);
    outp(0x40, divisor >> 8);
}

static unsigned char pattern(int x, int y, int width) {
    if (y >= 150 && y < 250 && x >= 200 && x < 440) return 1;
    return (unsigned char)((x * 256 / width + y / 25) & 0xFF);
}

/* The box where the game has it, its old place repainted; colour 1's
 * orange pulses with the steps. */
static void draw(unsigned char far *screen, int pitch, int width) {
    static int drawn_x = -1, drawn_y;
    int x = box_x, y = box_y, s = steps, i, j;
    if (drawn_x >= 0)
        for (j = drawn_y; j < drawn_y + BOX; j++)
            for (i = drawn_x; i < drawn_x + BOX; i++) screen[j * pitch + i] = pattern(i, j, width);
    for (j = 0; j < BOX; j++)
        for (i = 0; i < BOX; i++) screen[(y + j) * pitch + x + i] = 15;
    drawn_x = x;
    drawn_y = y;
    outp(0x3C8, 1);
    outp(0x3C9, 63);
    outp(0x3C9, 16 + (s % 32 < 16 ? s % 32 : 32 - s % 32) * 2);
    outp(0x3C9, 0);
}

static void wait_retrace(void) {
    while (inp(0x3DA) & 8);
    while (!(inp(0x3DA) & 8));
}

/* The real-mode call structure of DPMI 0300h. */
struct rminfo {
    long edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    short flags, es, ds, fs, gs, ip, cs, sp, ss;
};

#pragma pack(push, 1)
struct modeinfo {
    unsigned short attributes;
    unsigned char win_a, win_b;
    unsigned short granularity, win_size, seg_a, seg_b;
    unsigned long win_func;
    unsigned short pitch, width, height;
    unsigned char reserved1[18];
    unsigned long phys_base;
    unsigned char reserved2[212];
};
#pragma pack(pop)

static unsigned short dos_segment, dos_selector;

/* DPMI 0100h: a conventional-memory block of `paragraphs`. */
static int dos_alloc(int paragraphs) {
    union REGS r;
    memset(&r, 0, sizeof r);
    r.x.eax = 0x0100;
    r.x.ebx = paragraphs;
    int386(0x31, &r, &r);
    if (r.x.cflag) return 0;
    dos_segment = r.w.ax;
    dos_selector = r.w.dx;
    return 1;
}

/* Interrupt 10h in real mode through DPMI 0300h. */
static void real_int10(struct rminfo *rmi) {
    union REGS r;
    struct SREGS s;
    memset(&r, 0, sizeof r);
    segread(&s);
    r.w.ax = 0x0300;
    r.h.bl = 0x10;
    s.es = FP_SEG(rmi);
    r.x.edi = FP_OFF(rmi);
    int386x(0x31, &r, &r, &s);
}

static void set_mode(int mode) {
    union REGS r;
    r.x.eax = 0x4F02;
    r.x.ebx = mode;
    int386(0x10, &r, &r);
}

int main(void) {
    struct rminfo rmi;
    struct modeinfo info;
    union REGS r;
    unsigned char far *screen;
    unsigned long linear;
    unsigned short selector;
    int x, y;

    cputs("Flat VBE example\r\n");
    if (!dos_alloc(16)) return 1;

    memset(&rmi, 0, sizeof rmi);
    rmi.eax = 0x4F01;
    rmi.ecx = MODE;
    rmi.es = dos_segment;
    real_int10(&rmi);
    if ((rmi.eax & 0xFFFF) != 0x004F) {
        cputs("no mode information\r\n");
        return 1;
    }
    memcpy(&info, MK_FP(dos_selector, 0), sizeof info);
    cprintf("mode %Xh: %d x %d, %d bytes a line, frame buffer at %08lXh\r\n", MODE, info.width, info.height,
            info.pitch, info.phys_base);

    /* DPMI 0800h maps the frame buffer; a descriptor of its own covers it. */
    memset(&r, 0, sizeof r);
    r.x.eax = 0x0800;
    r.x.ebx = info.phys_base >> 16;
    r.x.ecx = info.phys_base & 0xFFFF;
    r.x.esi = 0x0004; /* 256 KB */
    r.x.edi = 0x0000;
    int386(0x31, &r, &r);
    if (r.x.cflag) return 1;
    linear = ((unsigned long)r.w.bx << 16) | r.w.cx;

    r.x.eax = 0x0000; /* one descriptor */
    r.x.ecx = 1;
    int386(0x31, &r, &r);
    selector = r.w.ax;
    r.x.eax = 0x0007; /* its base */
    r.x.ebx = selector;
    r.x.ecx = linear >> 16;
    r.x.edx = linear & 0xFFFF;
    int386(0x31, &r, &r);
    r.x.eax = 0x0008; /* its limit */
    r.x.ebx = selector;
    r.x.ecx = 0x0003;
    r.x.edx = 0xFFFF;
    int386(0x31, &r, &r);

    cputs("press a key\r\n");
    getch();

    set_mode(0x4000 | MODE);
    screen = (unsigned char far *)MK_FP(selector, 0);
    for (y = 0; y < info.height; y++)
        for (x = 0; x < info.width; x++) screen[y * info.pitch + x] = pattern(x, y, info.width);

    /* The game: drawn at every retrace, run by the timer. The port reads of
     * the retrace wait are where the handlers run. */
    old_timer = _dos_getvect(0x08);
    old_keyboard = _dos_getvect(0x09);
    _dos_setvect(0x09, keyboard_handler);
    _dos_setvect(0x08, timer_handler);
    set_timer((unsigned)(1193182L / TIMER_HZ));
    while (!game_over) {
        wait_retrace();
        draw(screen, info.pitch, info.width);
    }
    set_timer(0); /* 18.2 Hz again */
    _dos_setvect(0x08, old_timer);
    _dos_setvect(0x09, old_keyboard);
    draw(screen, info.pitch, info.width);
    r.x.eax = 0x0003;
    int386(0x10, &r, &r);
    return 0;
}
