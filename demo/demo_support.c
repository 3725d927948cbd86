/* The demo's frame loop, mode set-up, input and small drawing helpers. */
#include <stdlib.h>
#include <string.h>

#include "demo.h"

int demo_set_mode(Demo *demo, uint16_t mode) {
    SETVESAMODE((uint16_t)(mode | 0x4000)); /* bit 14: the linear frame buffer */
    QV_MODE_INFO *info = GETMODEINFO(mode);
    if (!(info->mode_attributes & 0x01)) return 0;
    demo->width = (int16_t)info->x_resolution;
    demo->height = (int16_t)info->y_resolution;
    SETPARAMS(demo->width, demo->height);
    CREATEVSEG();
    GETMAINADDR(&demo->tables);
    if (demo->live && demo->mouse) {
        /* The mouse moves over the whole screen of the new mode. */
        QV_REGS r;
        memset(&r, 0, sizeof r);
        r.w.ax = 7;
        r.w.dx = (uint16_t)(demo->width - 1);
        qv_machine_int86(0x33, &r);
        r.w.ax = 8;
        r.w.cx = 0;
        r.w.dx = (uint16_t)(demo->height - 1);
        qv_machine_int86(0x33, &r);
    }
    return 1;
}

/* Keys: Esc ends the demo, any other key the scene. */
static void readKeys(Demo *demo) {
    while (!qv_machine_keyboard_empty()) {
        QV_REGS r;
        memset(&r, 0, sizeof r);
        r.h.ah = 0x00; /* read a key */
        if (!qv_machine_int86(0x16, &r)) return;
        if (r.h.al == 27) demo->quit = 1;
        demo->next = 1;
    }
}

static void readMouse(Demo *demo) {
    QV_REGS r;
    memset(&r, 0, sizeof r);
    if (!demo->mouse) {
        /* Reset: a driver answers FFFFh. */
        static int tried = 0;
        if (tried) return;
        tried = 1;
        if (!qv_machine_int86(0x33, &r) || r.w.ax != 0xFFFF) return;
        demo->mouse = 1;
        memset(&r, 0, sizeof r);
    }
    r.w.ax = 3; /* position and buttons */
    qv_machine_int86(0x33, &r);
    demo->mouseX = r.w.cx;
    demo->mouseY = r.w.dx;
    demo->mouseButtons = r.w.bx;
}

int demo_frame(Demo *demo, int frames) {
    qv_machine_wait_retrace();
    ++demo->frame;
    if (demo->live) {
        readMouse(demo);
        readKeys(demo);
        if (demo->next || demo->quit) return 0;
    }
    return demo->frame < frames;
}

uint8_t demo_nearest(const Demo *demo, int r, int g, int b) {
    r = r < 0 ? 0 : r > 63 ? 63 : r;
    g = g < 0 ? 0 : g > 63 ? 63 : g;
    b = b < 0 ? 0 : b > 63 ? 63 : b;
    return demo->tables.color_cube[(r >> 2) * 256 + (g >> 2) * 16 + (b >> 2)];
}

void demo_use_palette(Demo *demo, const QV_PALETTE_ENTRY palette[256]) {
    SETPALETTE(palette, 0);
    CALCRGBPAL(255);
    GETMAINADDR(&demo->tables);
}

/* A length-prefixed copy of a C string, in one of a few rotating buffers. */
static const uint8_t *lengthPrefixed(const char *text) {
    static uint8_t buffers[4][256];
    static int next = 0;
    uint8_t *b = buffers[next++ & 3];
    size_t n = strlen(text);
    if (n > 255) n = 255;
    b[0] = (uint8_t)n;
    memcpy(b + 1, text, n);
    return b;
}

void demo_text(int16_t x, int16_t y, const char *text) { WRTSTR(x, y, lengthPrefixed(text)); }
void demo_text1(int16_t x, int16_t y, const char *text) { WRTSTR2(x, y, lengthPrefixed(text)); }
int16_t demo_text_width(const char *text) { return GETSTRLEN(lengthPrefixed(text)); }

void demo_text_colours(const Demo *demo, const uint8_t ink[3], const uint8_t ground[3]) {
    uint8_t dark[3], light[3];
    for (int i = 0; i < 3; ++i) {
        dark[i] = (uint8_t)((2 * ink[i] + ground[i] + 1) / 3);
        light[i] = (uint8_t)((ink[i] + 2 * ground[i] + 1) / 3);
    }
    SETFCOL(demo_nearest(demo, ink[0], ink[1], ink[2]), demo_nearest(demo, dark[0], dark[1], dark[2]),
            demo_nearest(demo, light[0], light[1], light[2]));
}

void demo_title(const Demo *demo, const char *title, const char *subtitle) {
    static const uint8_t band[3] = {2, 2, 14}, white[3] = {63, 63, 63}, pale[3] = {44, 50, 63};
    SETCOL(demo_nearest(demo, band[0], band[1], band[2]));
    BAR(0, 0, (int16_t)(demo->width - 1), 51);
    SETCOL(demo_nearest(demo, 30, 36, 63));
    HLINE(0, (int16_t)(demo->width - 1), 52);
    SETFONT(demo->fonts.serif);
    demo_text_colours(demo, white, band);
    demo_text(14, 4, title);
    /* Text clips at clipX2 with that column included: with the whole screen
     * as the clip rectangle, a line reaching past the right edge would go
     * on at the left of the next line. Keep the subtitle short of it. */
    SETFONT(demo->fonts.dejavu);
    if (demo_text_width(subtitle) > demo->width - 30) SETFONT(demo->fonts.sans);
    demo_text_colours(demo, pale, band);
    demo_text(15, 32, subtitle);
}

void demo_line(int x0, int y0, int x1, int y1) {
    int dx = abs(x1 - x0), dy = -abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        PUTP((int16_t)x0, (int16_t)y0);
        if (x0 == x1 && y0 == y1) return;
        int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

uint32_t demo_random(uint32_t *state) {
    /* xorshift32 */
    uint32_t x = *state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return *state = x;
}

int demo_sin(int angle) {
    /* sin(i * 2 pi / 256) * 1024 for the first quarter. */
    static const int16_t quarter[65] = {
        0,    25,   50,   75,   100,  125,  150,  175,  200,  224,  249,  273,  297,  321,  345,  369,  392,
        415,  438,  460,  483,  505,  526,  548,  569,  590,  610,  630,  650,  669,  688,  706,  724,  742,
        759,  775,  792,  807,  822,  837,  851,  865,  878,  891,  903,  915,  926,  936,  946,  955,  964,
        972,  980,  987,  993,  999,  1004, 1009, 1013, 1016, 1019, 1021, 1023, 1024, 1024};
    angle &= 255;
    if (angle < 64) return quarter[angle];
    if (angle < 128) return quarter[128 - angle];
    if (angle < 192) return -quarter[angle - 128];
    return -quarter[256 - angle];
}
