/* Scene: colour cycling. A plasma is drawn once in 240 palette entries of
 * a closed ramp of colours; afterwards only the palette changes: it fades in
 * from black and then turns round the ramp every frame. */
#include <string.h>

#include "demo.h"

enum { kFrames = 180, kFadeFrames = 30, kFirst = 16, kRamp = 240 };

/* The ramp: round the colour wheel through deep blue, violet, red, orange,
 * gold and teal, every entry a little different from its neighbours. */
static void rampColour(int i, QV_PALETTE_ENTRY *e) {
    static const uint8_t stops[7][3] = {
        {4, 8, 40}, {36, 8, 48}, {63, 12, 20}, {63, 40, 4}, {63, 63, 30}, {8, 48, 44}, {4, 8, 40},
    };
    int segment = i * 6 / kRamp, within = i * 6 % kRamp; /* 0 .. kRamp - 1 */
    const uint8_t *a = stops[segment], *b = stops[segment + 1];
    e->red = (uint8_t)(a[0] + (b[0] - a[0]) * within / kRamp);
    e->green = (uint8_t)(a[1] + (b[1] - a[1]) * within / kRamp);
    e->blue = (uint8_t)(a[2] + (b[2] - a[2]) * within / kRamp);
}

/* The palette of step `turn` of the cycle at brightness level/64. */
static void cyclePalette(const QV_PALETTE_ENTRY base[256], int turn, int level, QV_PALETTE_ENTRY out[256]) {
    for (int i = 0; i < 256; ++i) {
        const QV_PALETTE_ENTRY *from = &base[i];
        if (i >= kFirst) from = &base[kFirst + (i - kFirst + turn) % kRamp];
        out[i].red = (uint8_t)(from->red * level / 64);
        out[i].green = (uint8_t)(from->green * level / 64);
        out[i].blue = (uint8_t)(from->blue * level / 64);
    }
}

static void plasma(int16_t top, int16_t width, int16_t height) {
    /* One Image row at a time: 4 header bytes, then the pixels. */
    static uint8_t row[4 + 1024];
    row[0] = (uint8_t)(width & 0xFF);
    row[1] = (uint8_t)(width >> 8);
    row[2] = 1;
    row[3] = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int v = demo_sin(x * 3 / 4) + demo_sin(y + demo_sin(x / 2) / 24) + demo_sin((x + y) / 3) +
                    demo_sin((x * x + (y - 200) * (y - 200)) / 1200);
            /* -4096..4096 onto the ramp, twice round. */
            row[4 + x] = (uint8_t)(kFirst + (unsigned)(v + 4096) * 2 * kRamp / 8193 % kRamp);
        }
        PUTIMAGE(0, (int16_t)(top + y), row);
    }
}

void scene_cycling(Demo *demo) {
    QV_PALETTE_ENTRY base[256], shown[256];
    demo_set_mode(demo, 0x101);
    demo_standard_palette(base);
    /* The colour cube for the title: built while the ramp entries are all
     * pure red, so that the title takes its colours from the sixteen text
     * entries, which do not cycle. */
    for (int i = kFirst; i < 256; ++i) base[i] = (QV_PALETTE_ENTRY){63, 0, 0};
    demo_use_palette(demo, base);
    for (int i = 0; i < kRamp; ++i) rampColour(i, &base[kFirst + i]);
    cyclePalette(base, 0, 0, shown);
    SETPALETTE(shown, 0); /* black while drawing */
    plasma(53, demo->width, (int16_t)(demo->height - 53));
    demo_title(demo, "Colour cycling", "drawn once; then only the palette changes, every frame");

    do {
        int level = demo->frame < kFadeFrames ? demo->frame * 64 / kFadeFrames : 64;
        cyclePalette(base, demo->frame * 2, level, shown);
        SETPALETTE(shown, 0);
    } while (demo_frame(demo, kFrames));
}
