/* Scene: a logical screen larger than the mode. On 800 x 600 the logical
 * screen is 1024 pixels wide and holds a 32-line status area (lines 0 to
 * 31) above a 1024 x 768 world (lines 32 to 799). The split screen keeps
 * the status area at the bottom of the display while SCROLLTO pans the
 * world above it. */
#include <stdio.h>

#include "demo.h"

enum { kFrames = 240, kStatus = 32, kWorldWidth = 1024, kWorldHeight = 768 };
enum { kViewHeight = 600 - kStatus, kMaxX = kWorldWidth - 800, kMaxY = kWorldHeight - kViewHeight };

/* World line y lies at logical line kStatus + y. */
static int16_t line(int y) { return (int16_t)(kStatus + y); }

/* The palette: text colours, then ramps for sky, rock, snow, grass and
 * water, the balls' shades, greys. */
enum { kSky = 16, kRock = 80, kSnow = 104, kGrass = 112, kWater = 144, kBallShades = 160, kBallCount = 4 };
enum { kGreys = kBallShades + kBallCount * DEMO_BALL_SHADES };
static const uint8_t kBallColours[kBallCount][3] = {{63, 22, 18}, {60, 50, 10}, {20, 44, 63}, {56, 24, 56}};

static void worldPalette(QV_PALETTE_ENTRY palette[256]) {
    static const uint8_t skyTop[3] = {6, 12, 40}, skyLow[3] = {44, 54, 63};
    static const uint8_t rockHigh[3] = {30, 28, 40}, rockLow[3] = {14, 14, 24};
    static const uint8_t snowShade[3] = {40, 44, 54}, snowLit[3] = {63, 63, 63};
    static const uint8_t grassFar[3] = {16, 40, 10}, grassNear[3] = {4, 18, 4};
    static const uint8_t waterFar[3] = {20, 40, 58}, waterNear[3] = {6, 20, 42};
    static const uint8_t black[3] = {0, 0, 0}, white[3] = {63, 63, 63};
    demo_standard_palette(palette);
    demo_ramp(palette, kSky, 64, skyTop, skyLow);
    demo_ramp(palette, kRock, 24, rockHigh, rockLow);
    demo_ramp(palette, kSnow, 8, snowShade, snowLit);
    demo_ramp(palette, kGrass, 32, grassFar, grassNear);
    demo_ramp(palette, kWater, 16, waterFar, waterNear);
    for (int i = 0; i < kBallCount; ++i) demo_ball_ramp(palette, kBallShades + i * DEMO_BALL_SHADES, kBallColours[i]);
    demo_ramp(palette, kGreys, 256 - kGreys, black, white);
}

static void cloud(int cx, int cy, int w, int h) {
    SETCOL(kSnow + 7);
    for (int dy = -h; dy <= h; ++dy) {
        int half = w * (h * h - dy * dy) / (h * h); /* a flat ellipse, roughly */
        if (half > 0) HLINE((int16_t)(cx - half), (int16_t)(cx + half), line(cy + dy));
    }
}

static void world(const Demo *demo) {
    for (int y = 0; y < 560; ++y) {
        SETCOL((uint8_t)(kSky + y * 64 / 560));
        HLINE(0, kWorldWidth - 1, line(y));
    }
    cloud(180, 110, 90, 14);
    cloud(250, 96, 60, 12);
    cloud(700, 150, 120, 16);
    cloud(930, 80, 70, 10);
    for (int x = 0; x < kWorldWidth; ++x) {
        /* Far mountains with snow above 300, rolling hills in front. */
        int peak = 330 - demo_sin(x / 3 + 20) * 120 / 1024 - demo_sin(x + 7) * 16 / 1024 - demo_sin(x * 3) * 4 / 1024;
        int hill = 500 - demo_sin(x / 2 + 90) * 50 / 1024 - demo_sin(x * 2 / 3) * 12 / 1024;
        for (int y = peak; y < hill; ++y) {
            /* Snow above about line 300, brightest at the peaks. */
            int snowLine = 296 + demo_sin(x * 5) * 6 / 1024;
            int shade = 7 - (y - peak) / 8;
            SETCOL((uint8_t)(y < snowLine ? kSnow + (shade < 1 ? 1 : shade) : kRock + (y - peak) * 24 / (hill - peak + 1)));
            PUTP((int16_t)x, line(y));
        }
        for (int y = hill; y < kWorldHeight; ++y) {
            SETCOL((uint8_t)(kGrass + (y - 420) * 32 / 348));
            PUTP((int16_t)x, line(y));
        }
    }
    /* A lake with a shore of lighter grass. */
    for (int y = 610; y < 720; ++y) {
        int half = 220 - (y - 665) * (y - 665) / 14;
        SETCOL((uint8_t)(kWater + (y - 610) * 16 / 110));
        HLINE((int16_t)(760 - half), (int16_t)(760 + half), line(y));
    }
    /* Coordinates every 128 pixels. */
    SETFONT(demo->fonts.sans);
    SETFCOL(DEMO_YELLOW, DEMO_YELLOW, DEMO_YELLOW);
    for (int y = 0; y < kWorldHeight; y += 128) {
        for (int x = 0; x < kWorldWidth; x += 128) {
            SETCOL(DEMO_YELLOW);
            HLINE((int16_t)(x - 3 < 0 ? 0 : x - 3), (int16_t)(x + 3), line(y));
            VLINE((int16_t)x, line(y - 3 < 0 ? 0 : y - 3), line(y + 3));
            char label[24];
            snprintf(label, sizeof label, "%d, %d", x, y);
            demo_text((int16_t)(x + 5), line(y + 3), label);
        }
    }
    /* Balls across the meadow; sprites clip to the logical screen here. */
    static uint8_t ball[DEMO_SPRITE_BYTES(40, 40)];
    uint32_t seed = 2024;
    for (int i = 0; i < 12; ++i) {
        const uint8_t *c = kBallColours[i % kBallCount];
        demo_ball(demo, ball, 40, c[0], c[1], c[2]);
        int x = (int)(demo_random(&seed) % (kWorldWidth - 20)), y = 560 + (int)(demo_random(&seed) % 180);
        PUTSPR((int16_t)x, line(y), ball);
    }
    /* A frame round the whole world. */
    SETCOL(DEMO_LIGHT_RED);
    RECT(0, line(0), kWorldWidth - 1, line(kWorldHeight - 1));
}

static void status(const Demo *demo, int x, int y) {
    static const uint8_t band[3] = {4, 4, 12}, ink[3] = {63, 63, 63};
    SETCOL(demo_nearest(demo, band[0], band[1], band[2]));
    BAR(0, 0, 799, kStatus - 1);
    SETCOL(DEMO_LIGHT_BLUE);
    HLINE(0, 799, 0);
    SETFONT(demo->fonts.dejavu);
    demo_text_colours(demo, ink, band);
    char text[120];
    snprintf(text, sizeof text, "status area: logical lines 0-31      SCROLLTO(%d, %d)      world %d x %d", x, y + kStatus,
             kWorldWidth, kWorldHeight);
    demo_text(10, 7, text);
}

void scene_panning(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    /* The order matters: SETPARAMS, then SETVIRTUAL, then GETMODEINFO again
     * (drawing then steps 1024 bytes a line, the length SETVIRTUAL set), and
     * CREATEVSEG last, so that the mapping covers the logical screen. */
    SETVESAMODE(0x4103);
    QV_MODE_INFO *info = GETMODEINFO(0x103);
    if (!(info->mode_attributes & 0x01)) return;
    demo->width = (int16_t)info->x_resolution;
    demo->height = (int16_t)info->y_resolution;
    SETPARAMS(demo->width, demo->height);
    SETVIRTUAL(kWorldWidth, kStatus + kWorldHeight, kStatus);
    GETMODEINFO(0x103);
    CREATEVSEG();
    /* Sprites and text clip to the visible size that SETPARAMS gave them:
     * widen the clip rectangle to the logical screen. */
    SETCLIP(0, 0, kWorldWidth, kStatus + kWorldHeight);
    worldPalette(palette);
    demo_use_palette(demo, palette);
    world(demo);

    int x = 0, y = 0;
    do {
        /* Round the world on a slow figure of eight. */
        int t = 16 + demo->frame * 256 / kFrames;
        x = kMaxX / 2 + demo_sin(t + 24) * (kMaxX / 2) / 1024;
        y = kMaxY / 2 + demo_sin(2 * t) * (kMaxY / 2) / 1024;
        if (demo->live && demo->mouse) {
            x = demo->mouseX * kMaxX / 799;
            y = demo->mouseY * kMaxY / 599;
        }
        SCROLLTO((int16_t)x, (int16_t)(kStatus + y));
        status(demo, x, y);
    } while (demo_frame(demo, kFrames));
}
