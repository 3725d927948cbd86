/* Scene: the user palette and a palette change. A picture is painted twice
 * in user colours (SETUSERPAL, USERCOL). Then the palette changes with
 * recalculation: both copies show the new colours of their old indices,
 * and ADJUSTBAR sweeps down the right copy, turning each old index into the
 * new index nearest its old colour. */
#include "demo.h"

enum { kFrames = 150, kChangeAt = 40 };
enum { SKY, DEEP_SKY, SUN, GRASS, DARK_GRASS, ROOF, WALL, WATER, kUserColours };

static const QV_PALETTE_ENTRY kUser[kUserColours] = {
    {24, 44, 63}, {10, 24, 52}, {63, 56, 20}, {20, 48, 14}, {8, 30, 8}, {52, 16, 10}, {58, 52, 40}, {10, 32, 52},
};

/* A landscape in user colours inside (x, y) .. (x + 295, y + 259). */
static void landscape(int16_t x, int16_t y) {
    for (int16_t r = 0; r < 150; ++r) {
        USERCOL((uint8_t)(r < 60 ? DEEP_SKY : SKY));
        HLINE(x, (int16_t)(x + 295), (int16_t)(y + r));
    }
    USERCOL(SUN);
    for (int16_t r = -22; r <= 22; ++r) {
        int16_t half = 0;
        while ((half + 1) * (half + 1) + r * r <= 22 * 22) ++half;
        HLINE((int16_t)(x + 220 - half), (int16_t)(x + 220 + half), (int16_t)(y + 50 + r));
    }
    for (int16_t c = 0; c < 296; ++c) {
        /* Two rolling hills. */
        int16_t back = (int16_t)(118 - demo_sin(c * 2 + 40) * 22 / 1024);
        int16_t front = (int16_t)(150 - demo_sin(c + 100) * 18 / 1024);
        USERCOL(DARK_GRASS);
        VLINE((int16_t)(x + c), (int16_t)(y + back), (int16_t)(y + 199));
        USERCOL(GRASS);
        VLINE((int16_t)(x + c), (int16_t)(y + front), (int16_t)(y + 199));
    }
    USERCOL(WATER);
    BAR(x, (int16_t)(y + 200), (int16_t)(x + 295), (int16_t)(y + 259));
    USERCOL(WALL);
    BAR((int16_t)(x + 60), (int16_t)(y + 120), (int16_t)(x + 130), (int16_t)(y + 170));
    USERCOL(ROOF);
    for (int16_t r = 0; r < 30; ++r) HLINE((int16_t)(x + 52 + r), (int16_t)(x + 138 - r), (int16_t)(y + 119 - r));
    BAR((int16_t)(x + 85), (int16_t)(y + 140), (int16_t)(x + 104), (int16_t)(y + 170));
}

static void caption(const Demo *demo, int16_t x, int16_t y, const char *text) {
    SETFONT(demo->fonts.sans);
    SETCOL(demo_grey(2));
    BAR(x, y, (int16_t)(x + 295), (int16_t)(y + 17));
    SETFCOL(DEMO_WHITE, DEMO_WHITE, DEMO_WHITE);
    demo_text((int16_t)(x + 6), (int16_t)(y + 1), text);
}

static void legend(const Demo *demo, const char *label) {
    SETCOL(demo_grey(2));
    BAR(16, 432, 623, 471);
    SETFONT(demo->fonts.sans);
    SETFCOL(DEMO_WHITE, DEMO_WHITE, DEMO_WHITE);
    demo_text(24, 444, label);
    for (int i = 0; i < kUserColours; ++i) {
        USERCOL((uint8_t)i);
        BAR((int16_t)(330 + i * 36), 438, (int16_t)(360 + i * 36), 465);
    }
}

void scene_palette(Demo *demo) {
    QV_PALETTE_ENTRY standard[256], turned[256];
    demo_set_mode(demo, 0x101);
    demo_standard_palette(standard);
    demo_use_palette(demo, standard);
    /* The new palette: the same colours, the cube's hues turned (r, g, b
     * becomes g, b, r), so most indices show another colour. */
    for (int i = 0; i < 256; ++i) turned[i] = standard[i];
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) turned[demo_cube(r, g, b)] = standard[demo_cube(g, b, r)];

    SETCOL(demo_grey(1));
    CLEAR();
    demo_title(demo, "Palette", "USERCOL paints; after a palette change ADJUSTBAR remaps");
    SETUSERPAL(kUser, kUserColours - 1); /* user colours 0..7, each matched to the palette */
    landscape(16, 90);
    landscape(328, 90);
    caption(demo, 16, 66, "user colours through USERCOL");
    caption(demo, 328, 66, "the same picture");
    legend(demo, "user colours 0 to 7, USERCOL:");

    int swept = 90;
    do {
        if (demo->frame == kChangeAt) {
            /* Old indices now show new colours; CALCPAL (run by the true
             * flag) matches every old colour and every user colour anew. */
            SETPALETTE(turned, 1);
            CALCRGBPAL(255);
            demo_title(demo, "Palette", "USERCOL paints; after a palette change ADJUSTBAR remaps");
            caption(demo, 16, 66, "new palette: old indices, new colours");
            caption(demo, 328, 66, "after ADJUSTBAR: remapped to old colours");
            legend(demo, "USERCOL after CALCPAL, new indices:");
        }
        if (demo->frame > kChangeAt && swept < 350) {
            /* Eight lines a frame: each pixel p becomes remap[p]. */
            int16_t last = (int16_t)(swept + 7 < 349 ? swept + 7 : 349);
            ADJUSTBAR(328, (int16_t)swept, 623, last);
            swept = last + 1;
        }
    } while (demo_frame(demo, kFrames));
}
