/* Scene: true colour through the inverse colour cube. A sunset is worked
 * out pixel by pixel in red, green and blue; RGBCOL turns each into the
 * palette entry of its cube cell. The palette holds ramps sampled from the
 * same sky and sea; the right half adds an ordered dither before the
 * lookup, which hides the cells' steps. */
#include "demo.h"

enum { kFrames = 90, kTop = 53, kHorizon = 300 };

/* Components in sixteenths of a DAC step (0 .. 1008). */
typedef struct Colour {
    int r, g, b;
} Colour;

static Colour mix(Colour a, Colour b, int t, int of) {
    Colour c = {a.r + (b.r - a.r) * t / of, a.g + (b.g - a.g) * t / of, a.b + (b.b - a.b) * t / of};
    return c;
}

static const Colour kZenith = {60, 80, 480}, kSun = {1008, 960, 720};
static const Colour kHill = {120, 40, 130};

/* Point t (0 .. of) along a ramp of `count` stops. */
static Colour along(const Colour *stops, int count, int t, int of) {
    if (t <= 0) return stops[0];
    if (t >= of) return stops[count - 1];
    int segment = t * (count - 1) / of, start = segment * of / (count - 1), end = (segment + 1) * of / (count - 1);
    return mix(stops[segment], stops[segment + 1], t - start, end - start);
}

/* Every colour of the picture lies on one of three ramps, so that the
 * palette can hold them: sky (zenith, horizon glow, sun), sea (sunlit,
 * near, deep) and hills. */
static const Colour kSkyRamp[3] = {{60, 80, 480}, {1008, 520, 200}, {1008, 960, 720}};
static const Colour kSeaRamp[3] = {{1008, 640, 300}, {180, 140, 330}, {30, 50, 220}};

/* The colour of pixel (x, y) of the picture, 640 x 427 from the top. */
static Colour sunset(int x, int y) {
    const int sunX = 320, sunY = kHorizon - 44;
    int dx = x - sunX, dy = y - sunY, d2 = dx * dx + dy * dy;
    if (y < kHorizon) {
        int hill = kHorizon - 26 + demo_sin(x / 2 + 30) * 18 / 1024 + demo_sin(x * 2) * 4 / 1024 - (x > 360 ? (x - 360) / 8 : 0);
        if (y > hill) return mix(kHill, kZenith, y - hill, 160);
        if (d2 < 30 * 30) return kSun;
        /* Down the sky towards the glow; nearer the sun, further along. */
        int t = y * 1000 / kHorizon;
        int glow = d2 < 200 * 200 ? (200 * 200 - d2) / 200 : 0; /* 0 .. 200 */
        return along(kSkyRamp, 3, t * t / 1000 + glow * 2, 1200);
    }
    /* The sea: dark below, the sun's road across it in broken ripples. */
    int depth = y - kHorizon;
    int s = 400 + depth * 600 / (480 - 53 - kHorizon);
    int road = 40 + depth * 2, off = dx < 0 ? -dx : dx;
    if (off < road && demo_sin(y * 11 + x / 4) > 200) s -= (road - off) * 400 / road;
    return along(kSeaRamp, 3, s, 1000);
}

/* Ramps along the picture's colours, 240 entries after the 16 text ones. */
static void sunsetPalette(QV_PALETTE_ENTRY palette[256]) {
    demo_standard_palette(palette);
    int n = 16;
    for (int i = 0; i < 112; ++i, ++n) {
        Colour c = along(kSkyRamp, 3, i * 1200 / 111, 1200);
        palette[n] = (QV_PALETTE_ENTRY){(uint8_t)(c.r / 16), (uint8_t)(c.g / 16), (uint8_t)(c.b / 16)};
    }
    for (int i = 0; i < 96; ++i, ++n) {
        Colour c = along(kSeaRamp, 3, i * 1000 / 95, 1000);
        palette[n] = (QV_PALETTE_ENTRY){(uint8_t)(c.r / 16), (uint8_t)(c.g / 16), (uint8_t)(c.b / 16)};
    }
    for (int i = 0; n < 256; ++i, ++n) {
        Colour c = mix(kHill, kZenith, i, 31);
        palette[n] = (QV_PALETTE_ENTRY){(uint8_t)(c.r / 16), (uint8_t)(c.g / 16), (uint8_t)(c.b / 16)};
    }
}

/* The 4 x 4 ordered dither, thresholds 0..15. */
static const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

static void paintRow(int y) {
    for (int x = 0; x < 640; ++x) {
        Colour c = sunset(x, y - kTop);
        int r, g, b;
        if (x < 320) {
            r = c.r / 16, g = c.g / 16, b = c.b / 16;
        } else {
            /* A cell spans 4 steps: spread the threshold over them. */
            int t = kBayer[y & 3][x & 3] * 4;
            r = (c.r + t) / 16, g = (c.g + t) / 16, b = (c.b + t) / 16;
        }
        RGBCOL((uint8_t)(r > 63 ? 63 : r), (uint8_t)(g > 63 ? 63 : g), (uint8_t)(b > 63 ? 63 : b));
        PUTP((int16_t)x, (int16_t)y);
    }
}

void scene_gradients(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    demo_set_mode(demo, 0x101);
    sunsetPalette(palette);
    demo_use_palette(demo, palette);
    SETCOL(DEMO_BLACK);
    CLEAR();
    demo_title(demo, "Gradients", "true colour per pixel, then RGBCOL: one lookup in a 4096-cell cube");
    int painted = kTop, labelled = 0;
    do {
        /* Twelve rows a frame, top down. */
        for (int end = painted + 12; painted < end && painted < 480; ++painted) paintRow(painted);
        if (painted >= 480 && !labelled) {
            labelled = 1;
            SETFONT(demo->fonts.dejavu);
            static const uint8_t ink[3] = {63, 63, 63};
            uint8_t ground[3] = {palette[DEMO_BLACK].red, palette[DEMO_BLACK].green, palette[DEMO_BLACK].blue};
            demo_text_colours(demo, ink, ground);
            SETCOL(DEMO_BLACK);
            BAR(8, 450, 178, 472);
            BAR(328, 450, 574, 472);
            demo_text(14, 452, "RGBCOL(r, g, b)");
            demo_text(334, 452, "RGBCOL after a 4 x 4 dither");
        }
    } while (demo_frame(demo, kFrames));
}
