/* vbe_near.c - a VBE program as the 32-bit DOS extender with the GNU
 * compiler had it: the controller and mode information through DPMI 0300h
 * and the transfer buffer, a linear frame buffer drawn through a near
 * pointer, then the same mode banked, drawn through 4F05h and far pokes.
 * On the linear frame buffer a small game: protected-mode handlers for
 * interrupt 9 (a table of held keys from port 60h) and interrupt 8, the
 * timer set to 100 Hz through ports 43h and 40h, which runs the game at that
 * rate. The arrow keys move the box while they are held; Esc goes on to the
 * banked picture, and any key from there ends the program.
 *
 *   qvcc vbe_near.c -o vbe_near
 */
#include <stdio.h>
#include <string.h>
#include <conio.h>
#include <crt0.h>
#include <dpmi.h>
#include <go32.h>
#include <pc.h>
#include <sys/farptr.h>
#include <sys/movedata.h>
#include <sys/nearptr.h>

typedef unsigned char uint8_t;
typedef unsigned short uint16_t;
typedef unsigned long uint32_t;

int _crt0_startup_flags = _CRT0_FLAG_NEARPTR | _CRT0_FLAG_NONMOVE_SBRK;

typedef struct {
    char signature[4];
    uint16_t version;
    uint32_t oem_string;
    uint8_t capabilities[4];
    uint32_t mode_list;
    uint16_t total_memory;
    uint8_t reserved[492];
} __attribute__((packed)) VBE_INFO;

typedef struct {
    uint16_t attributes;
    uint8_t win_a, win_b;
    uint16_t granularity, win_size, seg_a, seg_b;
    uint32_t win_func;
    uint16_t bytes_per_line, width, height;
    uint8_t char_w, char_h, planes, bpp, banks, model, bank_size, pages, reserved1;
    uint8_t masks[9];
    uint32_t phys_base;
    uint8_t reserved2[212];
} __attribute__((packed)) MODE_INFO;

#define MODE 0x101 /* 640 x 480 */
#define TIMER_HZ 100
#define BOX 32
#define ESC 0x01
#define UP 0x48
#define LEFT 0x4B
#define RIGHT 0x4D
#define DOWN 0x50

volatile unsigned char key[128];
volatile int box_x = 304, box_y = 224, steps, game_over;

/* A key's make code sets its entry, its break code (make + 80h) clears
 * it; E0h only says a grey key's code follows. */
static void keyboard_handler(void) {
    unsigned char code = inportb(0x60);
    if (code != 0xE0) key[code & 0x7F] = (code & 0x80) == 0;
    outportb(0x20, 0x20);
}

/* One step of the game a tick; a minute of steps at most. */
static void timer_handler(void) {
    if (!game_over) {
        if (key[ESC] || steps == TIMER_HZ * 60) {
            game_over = 1;
        } else {
            if (key[LEFT] && box_x > 0) box_x -= 4;
            if (key[RIGHT] && box_x < 640 - BOX) box_x += 4;
            if (key[UP] && box_y > 0) box_y -= 4;
            if (key[DOWN] && box_y < 480 - BOX) box_y += 4;
            steps++;
        }
    }
    outportb(0x20, 0x20);
}

static void set_timer(unsigned divisor) {
    outportb(0x43, 0x36);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
}

/* Handler `handler` on `vector` behind an iret wrapper; `old` keeps what
 * was there. */
static void install(int vector, void (*handler)(void), _go32_dpmi_seginfo *old, _go32_dpmi_seginfo *new_vector) {
    _go32_dpmi_get_protected_mode_interrupt_vector(vector, old);
    new_vector->pm_offset = (unsigned long)handler;
    new_vector->pm_selector = _go32_my_cs();
    _go32_dpmi_allocate_iret_wrapper(new_vector);
    _go32_dpmi_set_protected_mode_interrupt_vector(vector, new_vector);
}

static uint8_t pattern(int x, int y) {
    if (y >= 200 && y < 280 && x >= 160 && x < 480) return 15;
    return (uint8_t)(((x >> 3) ^ (y >> 3)) + (y >> 5) * 16);
}

/* The box where the game has it, its old place repainted; its colour
 * turns with the steps. */
static void draw(uint8_t *screen, int pitch) {
    static int drawn_x = -1, drawn_y;
    int x = box_x, y = box_y, s = steps, i, j;
    if (drawn_x >= 0)
        for (j = drawn_y; j < drawn_y + BOX; j++)
            for (i = drawn_x; i < drawn_x + BOX; i++) screen[j * pitch + i] = pattern(i, j);
    for (j = 0; j < BOX; j++) memset(screen + (y + j) * pitch + x, 32 + (s / 4 + j / 4) % 24, BOX);
    drawn_x = x;
    drawn_y = y;
}

static void wait_retrace(void) {
    while (inportb(0x3DA) & 8);
    while (!(inportb(0x3DA) & 8));
}

static int vbe_call(__dpmi_regs *r) {
    __dpmi_int(0x10, r);
    return r->x.ax == 0x004F;
}

static int get_vbe_info(VBE_INFO *info) {
    __dpmi_regs r;
    memset(info, 0, sizeof *info);
    memcpy(info->signature, "VBE2", 4);
    dosmemput(info, sizeof *info, __tb);
    memset(&r, 0, sizeof r);
    r.x.ax = 0x4F00;
    r.x.es = __tb >> 4;
    r.x.di = __tb & 0x0F;
    if (!vbe_call(&r)) return 0;
    dosmemget(__tb, sizeof *info, info);
    return memcmp(info->signature, "VESA", 4) == 0;
}

static int get_mode_info(int mode, MODE_INFO *info) {
    __dpmi_regs r;
    memset(&r, 0, sizeof r);
    r.x.ax = 0x4F01;
    r.x.cx = mode;
    r.x.es = __tb >> 4;
    r.x.di = __tb & 0x0F;
    if (!vbe_call(&r)) return 0;
    dosmemget(__tb, sizeof *info, info);
    return 1;
}

static int set_mode(int mode) {
    __dpmi_regs r;
    memset(&r, 0, sizeof r);
    r.x.ax = 0x4F02;
    r.x.bx = mode;
    return vbe_call(&r);
}

static void set_bank(int bank) {
    __dpmi_regs r;
    memset(&r, 0, sizeof r);
    r.x.ax = 0x4F05;
    r.x.bx = 0;
    r.x.dx = bank;
    __dpmi_int(0x10, &r);
}

int main(void) {
    VBE_INFO vbe;
    MODE_INFO mode;
    __dpmi_meminfo map;
    _go32_dpmi_seginfo old_keyboard, new_keyboard, old_timer, new_timer;
    uint8_t *screen;
    int x, y, count = 0, current_bank = -1;
    uint32_t list;

    if (!get_vbe_info(&vbe)) {
        printf("No VESA BIOS extensions.\n");
        return 1;
    }
    printf("VBE %d.%d, %d KB\n", vbe.version >> 8, vbe.version & 0xFF, vbe.total_memory * 64);
    /* The mode list is a real-mode far pointer into the video BIOS. */
    list = ((vbe.mode_list >> 16) << 4) + (vbe.mode_list & 0xFFFF);
    while (_farpeekw(_dos_ds, list + 2 * count) != 0xFFFF) count++;
    printf("%d modes\n", count);

    if (!get_mode_info(MODE, &mode) || !(mode.attributes & 0x80)) {
        printf("Mode %Xh has no linear frame buffer.\n", MODE);
        return 1;
    }

    /* The linear frame buffer through a near pointer. */
    map.address = mode.phys_base;
    map.size = (uint32_t)mode.bytes_per_line * mode.height;
    if (__dpmi_physical_address_mapping(&map) != 0 || !__djgpp_nearptr_enable()) return 1;
    set_mode(0x4000 | MODE);
    screen = (uint8_t *)(map.address + __djgpp_conventional_base);
    for (y = 0; y < mode.height; y++)
        for (x = 0; x < mode.width; x++) screen[y * mode.bytes_per_line + x] = pattern(x, y);

    /* The game: drawn at every retrace, run by the timer. The port reads of
     * the retrace wait are where the handlers run. */
    _go32_dpmi_lock_data((void *)key, sizeof key);
    install(9, keyboard_handler, &old_keyboard, &new_keyboard);
    install(8, timer_handler, &old_timer, &new_timer);
    set_timer(1193182L / TIMER_HZ);
    while (!game_over) {
        wait_retrace();
        draw(screen, mode.bytes_per_line);
    }
    set_timer(0); /* 18.2 Hz again */
    _go32_dpmi_set_protected_mode_interrupt_vector(8, &old_timer);
    _go32_dpmi_set_protected_mode_interrupt_vector(9, &old_keyboard);
    _go32_dpmi_free_iret_wrapper(&new_timer);
    _go32_dpmi_free_iret_wrapper(&new_keyboard);
    draw(screen, mode.bytes_per_line);

    /* The same mode banked: 64 KB windows at A000h. */
    set_mode(MODE);
    for (y = 0; y < mode.height; y++) {
        for (x = 0; x < mode.width; x++) {
            uint32_t offset = (uint32_t)y * mode.bytes_per_line + x;
            int dx = x - mode.width / 2, dy = y - mode.height / 2;
            if ((int)(offset >> 16) != current_bank) {
                current_bank = offset >> 16;
                set_bank(current_bank);
            }
            _farpokeb(_dos_ds, 0xA0000 + (offset & 0xFFFF), (uint8_t)(32 + ((dx * dx + dy * dy) >> 9) % 72));
        }
    }
    getch();

    __djgpp_nearptr_disable();
    __dpmi_free_physical_address_mapping(&map);
    {
        __dpmi_regs r;
        memset(&r, 0, sizeof r);
        r.x.ax = 0x0003;
        __dpmi_int(0x10, &r);
    }
    return 0;
}
