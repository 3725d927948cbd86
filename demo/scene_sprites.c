/* Scene: Image and Sprite blocks. A stamp is copied with GETIMAGE and
 * PUTIMAGE; balls fly out to every edge and corner of the clip rectangle,
 * each frame saving the background under them and restoring it the next. */
#include <string.h>

#include "demo.h"

enum { kFrames = 120, kBall = 48, kBalls = 10 };
static const int16_t kClipX1 = 100, kClipY1 = 110, kClipX2 = 540, kClipY2 = 430;

/* The palette: the text colours, two ramps for the tiles, the balls'
 * shades, greys. */
enum { kLightTiles = 16, kDarkTiles = 32, kBallShades = 48, kGreys = 48 + kBalls * DEMO_BALL_SHADES };

static const uint8_t kBallColours[kBalls][3] = {
    {63, 18, 18}, {63, 48, 8}, {28, 60, 18}, {16, 54, 63}, {38, 28, 63},
    {60, 24, 60}, {63, 63, 26}, {14, 60, 40}, {63, 36, 36}, {50, 50, 56},
};

static void spritePalette(QV_PALETTE_ENTRY palette[256]) {
    static const uint8_t lightTop[3] = {22, 34, 58}, lightBottom[3] = {8, 14, 30};
    static const uint8_t darkTop[3] = {12, 20, 44}, darkBottom[3] = {3, 6, 18};
    static const uint8_t black[3] = {2, 2, 2}, white[3] = {63, 63, 63};
    demo_standard_palette(palette);
    demo_ramp(palette, kLightTiles, 16, lightTop, lightBottom);
    demo_ramp(palette, kDarkTiles, 16, darkTop, darkBottom);
    for (int i = 0; i < kBalls; ++i) demo_ball_ramp(palette, kBallShades + i * DEMO_BALL_SHADES, kBallColours[i]);
    demo_ramp(palette, kGreys, 256 - kGreys, black, white);
}

/* Tiles that darken downwards, a step of the ramps every 27 lines. */
static void background(void) {
    for (int16_t y = 53; y < 480; y = (int16_t)(y + 32)) {
        for (int16_t x = 0; x < 640; x = (int16_t)(x + 32)) {
            int light = ((x / 32) + (y - 53) / 32) & 1;
            for (int16_t r = y; r < y + 32 && r < 480; ++r) {
                SETCOL((uint8_t)((light ? kLightTiles : kDarkTiles) + (r - 53) * 16 / 427));
                HLINE(x, (int16_t)(x + 31), r);
            }
        }
    }
}

/* A small framed landscape to copy around. */
static void stamp(const Demo *demo, int16_t x, int16_t y) {
    SETCOL(DEMO_WHITE);
    BAR(x, y, (int16_t)(x + 67), (int16_t)(y + 51));
    SETCOL(DEMO_LIGHT_CYAN);
    BAR((int16_t)(x + 2), (int16_t)(y + 2), (int16_t)(x + 65), (int16_t)(y + 33));
    SETCOL(DEMO_YELLOW);
    BAR((int16_t)(x + 44), (int16_t)(y + 8), (int16_t)(x + 53), (int16_t)(y + 17));
    SETCOL(demo_nearest(demo, 28, 60, 18));
    for (int16_t i = 0; i < 16; ++i) HLINE((int16_t)(x + 2 + i), (int16_t)(x + 40 - i), (int16_t)(y + 33 - i));
    SETCOL(DEMO_GREEN);
    BAR((int16_t)(x + 2), (int16_t)(y + 34), (int16_t)(x + 65), (int16_t)(y + 49));
}

static void dashedFrame(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    SETCOL(DEMO_YELLOW);
    for (int16_t x = x1; x <= x2; ++x) {
        if ((x / 4) & 1) continue;
        PUTP(x, y1);
        PUTP(x, y2);
    }
    for (int16_t y = y1; y <= y2; ++y) {
        if ((y / 4) & 1) continue;
        PUTP(x1, y);
        PUTP(x2, y);
    }
}

void scene_sprites(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    demo_set_mode(demo, 0x101);
    spritePalette(palette);
    demo_use_palette(demo, palette);
    background();
    demo_title(demo, "Images and sprites", "PUTIMAGE copies blocks; PUTSPR skips 0 and clips");

    /* One stamp drawn, copied twice. */
    static uint8_t copy[4 + 68 * 52];
    stamp(demo, 16, 124);
    GETIMAGE(16, 124, 83, 175, copy);
    PUTIMAGE(16, 196, copy);
    PUTIMAGE(16, 268, copy);
    SETFONT(demo->fonts.sans);
    SETFCOL(DEMO_WHITE, DEMO_WHITE, DEMO_WHITE);
    demo_text(10, 330, "GETIMAGE");
    demo_text(10, 346, "once,");
    demo_text(10, 362, "PUTIMAGE");
    demo_text(10, 378, "twice");
    demo_text(552, 124, "SETCLIP");
    demo_text(552, 140, "(100, 110,");
    demo_text(552, 156, " 540, 430)");
    demo_text(552, 188, "right and");
    demo_text(552, 204, "bottom edges");
    demo_text(552, 220, "excluded");
    dashedFrame((int16_t)(kClipX1 - 1), (int16_t)(kClipY1 - 1), kClipX2, kClipY2);
    SETCLIP(kClipX1, kClipY1, kClipX2, kClipY2);

    /* Where the balls end: across every edge and corner, one inside, one
     * wholly outside (nothing of it is drawn). */
    static const int16_t target[kBalls][2] = {
        {76, 86}, {296, 86}, {516, 86}, {76, 246}, {516, 246}, {76, 406}, {296, 406}, {516, 406}, {230, 220}, {572, 300},
    };
    static uint8_t balls[kBalls][DEMO_SPRITE_BYTES(kBall, kBall)];
    static uint8_t under[kBalls][DEMO_SPRITE_BYTES(kBall, kBall)];
    for (int i = 0; i < kBalls; ++i) demo_ball(demo, balls[i], kBall, kBallColours[i][0], kBallColours[i][1], kBallColours[i][2]);
    int16_t at[kBalls][2];
    int saved = 0;
    do {
        /* Put back what the balls covered, the last drawn first. */
        for (int i = saved - 1; i >= 0; --i) PUTIMAGE(at[i][0], at[i][1], under[i]);
        /* Out from the centre, slowing down near the end. */
        int t = demo->frame * 1024 / (kFrames - 30);
        if (t > 1024) t = 1024;
        int eased = 1024 - (1024 - t) * (1024 - t) / 1024;
        for (int i = 0; i < kBalls; ++i) {
            at[i][0] = (int16_t)(296 + (target[i][0] - 296) * eased / 1024);
            at[i][1] = (int16_t)(246 + (target[i][1] - 246) * eased / 1024);
            GETIMAGE(at[i][0], at[i][1], (int16_t)(at[i][0] + kBall - 1), (int16_t)(at[i][1] + kBall - 1), under[i]);
            PUTSPR(at[i][0], at[i][1], balls[i]);
        }
        saved = kBalls;
    } while (demo_frame(demo, kFrames));
    SETPARAMS(demo->width, demo->height); /* the whole screen clips again */
}
