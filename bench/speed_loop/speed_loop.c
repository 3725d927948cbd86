/* The speed table of the browser build: the same loop, through the library's
 * exported calls, natively, under node and in a page. Each call runs in
 * rounds of at least 100 ms; the best round's time per call is printed, one
 * line per call, as "NAME NANOSECONDS". (Google Benchmark does not build for
 * WebAssembly here; this loop is the one thing all three runs share.)
 *
 *   speed_loop [NAME ...]   (only these calls) */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static double now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

static uint32_t seed = 12345;
static uint8_t next_byte(void) {
    seed = seed * 1103515245u + 12345u;
    return (uint8_t)(seed >> 16);
}

/* A block of the library's Image/Sprite layout: 16-bit width and height,
 * then the pixels; `zeros` of 256 pixels are transparent in a sprite. */
static uint8_t *block(int width, int height, int zeros) {
    uint8_t *b = malloc(4 + (size_t)width * height);
    b[0] = (uint8_t)width; b[1] = (uint8_t)(width >> 8); b[2] = (uint8_t)height; b[3] = (uint8_t)(height >> 8);
    for (int i = 0; i < width * height; ++i) {
        uint8_t v = next_byte();
        b[4 + i] = next_byte() < zeros ? 0 : (uint8_t)(v | 1);
    }
    return b;
}

/* An 8 x 16 font whose glyphs hold all four values. */
static uint8_t font[240 + 224 * 32];
static void make_font(void) {
    font[0] = 5;
    memcpy(font + 1, "Speed", 5);
    font[12] = 8;
    font[13] = 16;
    font[15] = 32;
    for (int code = 0; code < 224; ++code) {
        font[16 + code] = 8;
        for (int i = 0; i < 32; ++i) font[240 + code * 32 + i] = next_byte();
    }
}

static uint8_t *sprite8, *sprite64, *image64, text75[76], user_colours[768], *xrgb;
static int frame;

/* The cost of entering the library: a call that only stores a byte. */
static void op_setcol(void) { SETCOL((uint8_t)++frame); }
static void op_clear(void) { SETCOL((uint8_t)++frame); CLEAR(); }
static void op_bar(void) { SETCOL((uint8_t)++frame); BAR(20, 20, 219, 219); }
static void op_putspr8(void) { PUTSPR((int16_t)(++frame & 255), 100, sprite8); }
static void op_putspr64(void) { PUTSPR((int16_t)(++frame & 255), 100, sprite64); }
static void op_putimage(void) { PUTIMAGE((int16_t)(++frame & 255), 100, image64); }
static void op_wrtstr(void) { WRTSTR(0, (int16_t)(100 + (++frame & 63)), text75); }
static void op_scanout(void) {
    uint16_t w, h;
    qv_machine_picture_xrgb(xrgb, 640 * 4, &w, &h);
}
/* The same scan-out of a frame of random indices, where no two neighbours
 * need agree: the worst case of a form that takes shortcuts over flat areas.
 * The frame is drawn on the first call (after the other calls have drawn
 * theirs) and kept. */
static void op_scanout_noise(void) {
    static int drawn;
    if (!drawn) {
        uint32_t size = 0;
        uint8_t *video = qv_machine_video_memory(&size);
        for (uint32_t i = 0; i < 640 * 480 && i < size; ++i) video[i] = next_byte();
        drawn = 1;
    }
    op_scanout();
}
static void op_setuserpal(void) {
    user_colours[0] = (uint8_t)(++frame & 63);
    SETUSERPAL(user_colours, 255);
}
static void op_calcrgbpal(void) { CALCRGBPAL(255); }

static const struct {
    const char *name;
    void (*run)(void);
} ops[] = {
    {"SETCOL", op_setcol},         {"CLEAR", op_clear},           {"BAR", op_bar},           {"PUTSPR_8x8", op_putspr8},
    {"PUTSPR_64x64", op_putspr64}, {"PUTIMAGE_64x64", op_putimage}, {"WRTSTR_75", op_wrtstr},
    {"SCANOUT_640x480", op_scanout}, {"SETUSERPAL", op_setuserpal}, {"CALCRGBPAL", op_calcrgbpal},
    {"SCANOUT_640x480_NOISE", op_scanout_noise},
};

static int chosen(int argc, char **argv, const char *name) {
    if (argc < 2) return 1;
    for (int i = 1; i < argc; ++i)
        if (strcmp(argv[i], name) == 0) return 1;
    return 0;
}

int main(int argc, char **argv) {
    GETVBEVER();
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
    static QV_PALETTE_ENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i].red = next_byte() & 63;
        palette[i].green = next_byte() & 63;
        palette[i].blue = next_byte() & 63;
    }
    SETPALETTE(palette, 0);
    for (int i = 0; i < 768; ++i) user_colours[i] = next_byte() & 63;
    sprite8 = block(8, 8, 96);
    sprite64 = block(64, 64, 96);
    image64 = block(64, 64, 0);
    make_font();
    REGISTERFONT(font);
    SETFCOL(15, 7, 8);
    text75[0] = 75;
    for (int i = 0; i < 75; ++i) text75[1 + i] = (uint8_t)(33 + (i * 7) % 200);
    xrgb = malloc(640 * 480 * 4);
    for (size_t k = 0; k < sizeof ops / sizeof ops[0]; ++k) {
        if (!chosen(argc, argv, ops[k].name)) continue;
        double best = 1e300;
        long per_round = 1;
        for (int round = 0; round < 5; ++round) {
            double began, took;
            for (;;) {
                began = now_ns();
                for (long i = 0; i < per_round; ++i) ops[k].run();
                took = now_ns() - began;
                if (took >= 1e8) break;
                per_round = took < 1e6 ? per_round * 10 : (long)(per_round * 1.2e8 / took) + 1;
            }
            if (took / per_round < best) best = took / per_round;
        }
        printf("%s %.1f\n", ops[k].name, best);
        fflush(stdout);
    }
    SETMODE(3);
    return 0;
}
