/* Scene: Mode X, as DOS games programmed it around the library's calls.
 * Mode 13h unchained (each pixel's plane chosen by the map mask) and
 * retimed to 240 lines; two pages drawn in turn, each shown by moving the
 * CRT controller's start address at the retrace; a split screen keeps a
 * status bar, which lies at address 0, under the scrolling picture. */
#include <string.h>

#include "demo.h"
#include "demo_vga.h"

enum { kFrames = 48, kWidth = 320, kLines = 240, kStatus = 32, kView = kLines - kStatus };
enum { kRowBytes = kWidth / 4, kStatusBytes = kStatus * kRowBytes, kPageBytes = kView * kRowBytes };
enum { kSky = 16, kFloor = 80, kBalls = 144, kBallCount = 5, kBar = 240 };

static const uint8_t kBallColours[kBallCount][3] = {
    {63, 20, 16}, {62, 52, 12}, {16, 48, 63}, {58, 24, 58}, {24, 60, 28},
};

/* Mode 13h unchained, 240 lines double scanned from the 480 of the 60 Hz
 * frame, and the line compare where the status bar begins. */
static void modeX(void) {
    SETMODE(0x13);
    vga_set(0x3C4, 0x04, 0x06);       /* chain-4 off, odd/even off */
    vga_set(0x3D4, 0x11, 0x2C);       /* CRTC 00h-07h writable */
    vga_set(0x3D4, 0x14, 0x00);       /* doubleword addressing off */
    vga_set(0x3D4, 0x17, 0xE3);       /* byte addressing */
    qv_machine_outp(0x3C2, 0xE3);     /* 480-line sync */
    static const uint8_t timing[][2] = {
        {0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF}, {0x15, 0xE7}, {0x16, 0x06},
    };
    for (size_t i = 0; i < sizeof timing / sizeof timing[0]; ++i) vga_set(0x3D4, timing[i][0], timing[i][1]);
    /* Line compare 415: scan lines from 416 (picture line 208) show from
     * address 0. Bit 8 is the overflow's bit 4 (set above), bit 9 the
     * maximum scan line's bit 6, cleared here. */
    vga_set(0x3D4, 0x18, 0x9F);
    vga_set(0x3D4, 0x09, 0x01);
    vga_set(0x3C4, 0x02, 0x0F);
    for (uint32_t o = 0; o < 0x10000; ++o) qv_machine_vga_write(o, 0); /* all four planes */
}

static void palette(void) {
    for (int i = 0; i < 64; ++i) {
        vga_dac((uint8_t)(kSky + i), (uint8_t)(4 + i / 4), (uint8_t)(6 + i / 3), (uint8_t)(24 + i * 39 / 63));
        int f = i & 31, dark = i < 32;
        vga_dac((uint8_t)(kFloor + i), (uint8_t)(dark ? 10 + f / 2 : 40 + f / 2), (uint8_t)(dark ? 6 + f / 3 : 22 + f / 2),
                (uint8_t)(dark ? 18 + f / 3 : 12 + f / 4));
    }
    for (int b = 0; b < kBallCount; ++b) {
        for (int s = 0; s < 16; ++s) {
            const uint8_t *c = kBallColours[b];
            int lit = s < 12 ? 16 + s * 4 : 64;
            int white = s < 12 ? 0 : (s - 11) * 8;
            vga_dac((uint8_t)(kBalls + b * 16 + s), (uint8_t)((c[0] * lit / 64 + white) > 63 ? 63 : c[0] * lit / 64 + white),
                    (uint8_t)((c[1] * lit / 64 + white) > 63 ? 63 : c[1] * lit / 64 + white),
                    (uint8_t)((c[2] * lit / 64 + white) > 63 ? 63 : c[2] * lit / 64 + white));
        }
    }
    for (int i = 0; i < 16; ++i) vga_dac((uint8_t)(kBar + i), (uint8_t)(8 + i * 2), (uint8_t)(10 + i * 2), (uint8_t)(20 + i * 2));
}

/* One frame of the picture into `pixels` (kWidth x kView): a sky, a
 * checkered floor running towards the horizon and bouncing balls. */
static void render(uint8_t *pixels, int frame) {
    const int horizon = 96;
    for (int y = 0; y < horizon; ++y) memset(pixels + y * kWidth, kSky + y * 63 / horizon, kWidth);
    for (int y = horizon; y < kView; ++y) {
        int depth = 2048 / (y - horizon + 8);
        int row = (depth + frame * 2) / 8;
        for (int x = 0; x < kWidth; ++x) {
            int column = ((x - kWidth / 2) * depth / 256 + 1024) / 16;
            int shade = (y - horizon) * 31 / (kView - horizon);
            pixels[y * kWidth + x] = (uint8_t)(kFloor + ((row ^ column) & 1) * 32 + shade);
        }
    }
    for (int b = 0; b < kBallCount; ++b) {
        int r = 14 + b * 3;
        int cx = 40 + b * 60 + demo_sin(frame * 3 + b * 50) * 24 / 1024;
        int bounce = demo_sin((frame * 5 + b * 37) & 127);
        int cy = kView - 12 - r - (bounce < 0 ? -bounce : bounce) * 90 / 1024;
        for (int dy = -r; dy <= r; ++dy) {
            for (int dx = -r; dx <= r; ++dx) {
                int d2 = dx * dx + dy * dy;
                int x = cx + dx, y = cy + dy;
                if (d2 > r * r || x < 0 || x >= kWidth || y < 0 || y >= kView) continue;
                /* Lit from the upper left. */
                int lx = dx + r / 3, ly = dy + r / 3;
                int light = 15 - (lx * lx + ly * ly) * 15 / (r * r * 2);
                pixels[y * kWidth + x] = (uint8_t)(kBalls + b * 16 + (light < 0 ? 0 : light));
            }
        }
    }
}

/* The picture into a page at `base`: one plane at a time, every fourth
 * pixel, as unchained memory holds it. */
static void copyToPage(const uint8_t *pixels, uint32_t base) {
    for (int plane = 0; plane < 4; ++plane) {
        vga_set(0x3C4, 0x02, (uint8_t)(1 << plane));
        for (int y = 0; y < kView; ++y) {
            const uint8_t *row = pixels + y * kWidth + plane;
            uint32_t at = base + (uint32_t)y * kRowBytes;
            for (int x = 0; x < kRowBytes; ++x) qv_machine_vga_write(at + (uint32_t)x, row[x * 4]);
        }
    }
}

/* The status bar at address 0: a frame counter that fills as the scene
 * runs, and a lamp for the page being shown. All four planes take each
 * byte, so every run of four pixels is one colour. */
static void statusBar(int frame, int page) {
    vga_set(0x3C4, 0x02, 0x0F);
    for (int y = 0; y < kStatus; ++y) {
        for (int x = 0; x < kRowBytes; ++x) {
            uint8_t c = (uint8_t)(kBar + (y < 2 || y >= kStatus - 2 ? 15 : y * 8 / kStatus));
            int inMeter = y >= 10 && y < 22 && x >= 4 && x < 60;
            if (inMeter) c = x - 4 < (frame + 1) * 56 / kFrames ? DEMO_LIGHT_GREEN : DEMO_DARK_GREY;
            int lamp = y >= 10 && y < 22 && x >= 64 + page * 6 && x < 68 + page * 6;
            if (lamp) c = DEMO_YELLOW;
            else if (y >= 10 && y < 22 && ((x >= 64 && x < 68) || (x >= 70 && x < 74))) c = DEMO_BROWN;
            qv_machine_vga_write((uint32_t)(y * kRowBytes + x), c);
        }
    }
}

void scene_modex(Demo *demo) {
    static uint8_t pixels[kWidth * kView];
    modeX();
    palette();
    demo->width = kWidth;
    demo->height = kLines;
    int page = 0;
    do {
        /* Draw the page not shown, then show it from the next frame. */
        const uint32_t base = kStatusBytes + (uint32_t)page * kPageBytes;
        render(pixels, demo->frame);
        copyToPage(pixels, base);
        statusBar(demo->frame, page);
        vga_set(0x3D4, 0x0C, (uint8_t)(base >> 8));
        vga_set(0x3D4, 0x0D, (uint8_t)(base & 0xFF));
        page ^= 1;
    } while (demo_frame(demo, kFrames));
}
