/* vbe_flat.c - a VBE program as the 32-bit compiler with a DOS extender had
 * it: int386 and int386x, the VBE blocks in conventional memory from DPMI
 * 0100h, the real-mode interrupt through DPMI 0300h, the frame buffer mapped
 * by DPMI 0800h behind a selector of its own, and the console of conio.h.
 *
 *   qvcc vbe_flat.c -o vbe_flat
 */
#include <conio.h>
#include <i86.h>
#include <string.h>

#define MODE 0x100 /* 640 x 400 */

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
        for (x = 0; x < info.width; x++) screen[y * info.pitch + x] = (unsigned char)((x * 256 / info.width + y / 25) & 0xFF);
    /* Colour 1 becomes orange on the DAC. */
    outp(0x3C8, 1);
    outp(0x3C9, 63);
    outp(0x3C9, 32);
    outp(0x3C9, 0);
    for (y = 150; y < 250; y++)
        for (x = 200; x < 440; x++) screen[y * info.pitch + x] = 1;

    while (kbhit()) getch();
    getch();
    r.x.eax = 0x0003;
    int386(0x10, &r, &r);
    return 0;
}
