/* A program in the manner of a DOS-extender graphics program, through
 * quorvan/dos.h only: VBE mode set through interrupt 10h, the frame buffer
 * mapped by DPMI and written through a pointer, a palette through the DAC
 * ports, a wait for retrace on 3DAh, a key through interrupt 16h and the
 * mouse through interrupt 33h. The host side (keys and mouse arriving) is
 * played with qv_machine_key_event and qv_machine_mouse_event. */
#include <stdio.h>
#include <string.h>

#include "quorvan/dos.h"

static int failures = 0;
static int checks = 0;

static void check(int ok, const char *what) {
    ++checks;
    printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

static uint16_t word_at(const uint8_t *p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t dword_at(const uint8_t *p) { return word_at(p) | (uint32_t)word_at(p + 2) << 16; }

int main(void) {
    union REGS r;
    struct SREGS s;
    memset(&r, 0, sizeof r);
    memset(&s, 0, sizeof s);

    /* 512 bytes of conventional memory for the firmware's blocks. */
    r.x.eax = 0x0100;
    r.x.ebx = 0x20;
    int386(0x31, &r, &r);
    check(!r.x.cflag, "DPMI 0100h gives conventional memory");
    uint16_t segment = r.w.ax, selector = r.w.dx;
    uint8_t *block = qv_machine_linear((uint32_t)segment << 4, 512);
    check(block != NULL, "the block is reachable at segment * 16");
    if (!block) return 1;

    /* VBE 4F01h: mode 101h's information at ES:DI. */
    memset(&r, 0, sizeof r);
    r.x.eax = 0x4F01;
    r.x.ecx = 0x101;
    s.es = segment;
    r.x.edi = 0;
    int386x(0x10, &r, &r, &s);
    check(r.w.ax == 0x004F, "4F01h succeeds");
    uint16_t pitch = word_at(block + 16);
    uint32_t physical = dword_at(block + 40);
    check(word_at(block + 18) == 640 && word_at(block + 20) == 480, "mode 101h is 640 x 480");

    /* VBE 4F02h: the mode with its linear frame buffer. */
    r.x.eax = 0x4F02;
    r.x.ebx = 0x4101;
    int386(0x10, &r, &r);
    check(r.w.ax == 0x004F, "4F02h sets mode 101h");

    /* DPMI 0800h maps the frame buffer; the pointer reaches all of it. */
    uint32_t size = (uint32_t)pitch * 480;
    r.x.eax = 0x0800;
    r.x.ebx = physical >> 16;
    r.x.ecx = physical & 0xFFFF;
    r.x.esi = size >> 16;
    r.x.edi = size & 0xFFFF;
    int386(0x31, &r, &r);
    check(!r.x.cflag, "DPMI 0800h maps the frame buffer");
    uint8_t *frame = qv_machine_linear((r.x.ebx & 0xFFFF) << 16 | (r.x.ecx & 0xFFFF), size);
    check(frame != NULL, "the mapping is reachable");
    if (!frame) return 1;
    for (int y = 0; y < 480; ++y) memset(frame + (uint32_t)y * pitch, y < 240 ? 1 : 2, 640);

    /* The palette through the DAC ports, read back the same way. */
    outp(0x3C8, 1);
    outp(0x3C9, 63); outp(0x3C9, 0); outp(0x3C9, 0);
    outp(0x3C9, 0); outp(0x3C9, 0); outp(0x3C9, 32);
    outp(0x3C7, 2);
    unsigned red = inp(0x3C9), green = inp(0x3C9), blue = inp(0x3C9);
    check(red == 0 && green == 0 && blue == 32, "DAC entry 2 reads back");

    /* One whole retrace: wait for its end, then for the next start. */
    uint64_t before = qv_machine_retrace_count();
    while (inp(0x3DA) & 8) {}
    while (!(inp(0x3DA) & 8)) {}
    check(qv_machine_retrace_count() > before, "3DAh shows the next retrace");

    /* The monitor shows what was written: red above, dark blue below. */
    static uint8_t picture[640 * 480 * 3];
    uint16_t width = 0, height = 0;
    int shown = qv_machine_picture(picture, sizeof picture, &width, &height);
    const uint8_t *top = picture, *bottom = picture + (size_t)479 * 640 * 3;
    check(shown && width == 640 && height == 480 && top[0] == 255 && top[1] == 0 && bottom[2] == 130,
          "the picture shows the frame buffer through the palette");

    /* A key: 'a' pressed and released on the host side. */
    qv_machine_key_event(0x1E, 1);
    qv_machine_key_event(0x1E, 0);
    r.x.eax = 0x0100;
    int386(0x16, &r, &r);
    check(!(r.x.flags & 0x40) && r.w.ax == 0x1E61, "16h 01h sees the key");
    r.x.eax = 0x0000;
    int386(0x16, &r, &r);
    check(r.w.ax == 0x1E61, "16h 00h takes it: scan 1Eh, 'a'");
    r.x.eax = 0x0100;
    int386(0x16, &r, &r);
    check((r.x.flags & 0x40) != 0, "then the buffer is empty (ZF)");
    r.x.eax = 0x0000;
    int386(0x16, &r, &r);
    check(r.w.ax == 0, "headless a read of the empty buffer returns 0000h at once");

    /* The mouse: reset, then the host pointer at (100, 50), left held. */
    r.x.eax = 0x0000;
    int386(0x33, &r, &r);
    check(r.w.ax == 0xFFFF && r.w.bx == 3, "33h 00h: driver installed, three buttons");
    qv_machine_mouse_event(100, 50, 1);
    r.x.eax = 0x0003;
    int386(0x33, &r, &r);
    check(r.w.bx == 1 && r.w.cx == 100 && r.w.dx == 50, "33h 03h: position and buttons in VBE pixels");

    /* DPMI 0300h: 4F03h through the real-mode call structure at ES:EDI. */
    memset(block, 0, 50);
    block[28] = 0x03; /* EAX = 4F03h */
    block[29] = 0x4F;
    memset(&r, 0, sizeof r);
    r.x.eax = 0x0300;
    r.x.ebx = 0x10;
    r.x.edi = 0;
    s.es = selector;
    int386x(0x31, &r, &r, &s);
    check(!r.x.cflag && word_at(block + 28) == 0x004F && word_at(block + 16) == 0x4101,
          "0300h runs 4F03h: mode 4101h");

    /* Back to text. */
    r.x.eax = 0x0003;
    int386(0x10, &r, &r);
    QV_DISPLAY_STATE display;
    check(qv_machine_display(&display) && display.graphics == 0, "mode 3 again");

    printf("%d passed, %d failed\n", checks - failures, failures);
    return failures == 0 ? 0 : 1;
}
