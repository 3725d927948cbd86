/* Scene: a title screen in mode 12h, 640 x 480 in 16 colours, drawn the way
 * planar programs draw: write mode 2 for bands of colour, set/reset with
 * the bit mask for shapes, and write mode 1 to copy through the latches
 * (four planes a byte) for the sun's reflection. The DAC's first sixteen
 * entries are a sunset, the palette registers pass colours straight to
 * them. */
#include "demo.h"
#include "demo_vga.h"

enum { kFrames = 30, kWidth = 640, kHeight = 480, kRowBytes = kWidth / 8, kHorizon = 300 };

static const uint8_t kSunset[16][3] = {
    {2, 2, 10},   {6, 4, 20},   {14, 6, 28},  {24, 8, 32},  {36, 10, 30}, {48, 14, 24}, {58, 22, 16}, {63, 34, 10},
    {63, 48, 14}, {63, 60, 30}, {4, 8, 16},   {6, 14, 24},  {10, 22, 34}, {20, 34, 44}, {2, 4, 6},    {63, 63, 56},
};
enum { kSun = 9, kGlow = 7, kWater = 10, kHill = 14, kStar = 15 };

static void writeMode(uint8_t mode) { vga_set(0x3CE, 0x05, mode); }
static void bitMask(uint8_t mask) { vga_set(0x3CE, 0x08, mask); }

/* Write mode 2: each byte written is a colour for the bit mask's pixels. */
static void band(int top, int bottom, uint8_t colour) {
    writeMode(0x02);
    bitMask(0xFF);
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < kRowBytes; ++x) qv_machine_vga_write((uint32_t)(y * kRowBytes + x), colour);
    }
}

/* Pixels x0..x1 of line y in the set/reset colour: write mode 0 with every
 * plane from set/reset, the bit mask choosing the pixels; the read first
 * loads the latches, so the other pixels of each byte stay. */
static void span(int y, int x0, int x1) {
    if (x0 < 0) x0 = 0;
    if (x1 >= kWidth) x1 = kWidth - 1;
    for (int bx = x0 / 8; bx <= x1 / 8 && x0 <= x1; ++bx) {
        uint8_t mask = 0;
        for (int i = 0; i < 8; ++i) {
            int x = bx * 8 + i;
            if (x >= x0 && x <= x1) mask |= (uint8_t)(0x80 >> i);
        }
        bitMask(mask);
        uint32_t at = (uint32_t)(y * kRowBytes + bx);
        (void)qv_machine_vga_read(at);
        qv_machine_vga_write(at, 0xFF);
    }
}

static void setReset(uint8_t colour) {
    writeMode(0x00);
    vga_set(0x3CE, 0x00, colour);
    vga_set(0x3CE, 0x01, 0x0F);
}

static void disc(int cx, int cy, int r, uint8_t colour) {
    setReset(colour);
    for (int dy = -r; dy <= r; ++dy) {
        int half = 0;
        while ((half + 1) * (half + 1) + dy * dy <= r * r) ++half;
        if (cy + dy >= 0 && cy + dy < kHorizon) span(cy + dy, cx - half, cx + half);
    }
}

/* Write mode 1: each byte read loads the latches with four planes' bytes,
 * each write stores them, so lines are copied eight pixels at a time. The
 * reflection is the sun and its glow upside down, every other line, each
 * line shifted a little as by waves. */
static void reflect(int frame) {
    writeMode(0x01);
    for (int y = kHorizon + 4; y < kHorizon + 96; y += 2) {
        int from = kHorizon - 30 - (y - kHorizon) / 2;
        int shift = demo_sin(y * 6 + frame * 8) * 2 / 1024;
        for (int x = 30 - (y - kHorizon) / 16; x < 50 + (y - kHorizon) / 16; ++x) {
            int sx = x + shift;
            if (sx < 0) sx = 0;
            if (sx >= kRowBytes) sx = kRowBytes - 1;
            (void)qv_machine_vga_read((uint32_t)(from * kRowBytes + sx));
            qv_machine_vga_write((uint32_t)(y * kRowBytes + x), 0);
        }
    }
}

void scene_planar(Demo *demo) {
    SETMODE(0x12);
    demo->width = kWidth;
    demo->height = kHeight;
    for (uint8_t i = 0; i < 16; ++i) {
        vga_attribute(i, i);
        vga_dac(i, kSunset[i][0], kSunset[i][1], kSunset[i][2]);
    }
    vga_set(0x3C4, 0x02, 0x0F);
    uint32_t seed = 12;
    do {
        /* The sky in bands from night to the glow at the horizon. */
        for (int b = 0; b < 10; ++b) band(b * kHorizon / 10, (b + 1) * kHorizon / 10, (uint8_t)b);
        setReset(kStar);
        seed = 12;
        for (int s = 0; s < 60; ++s) {
            int x = (int)(demo_random(&seed) % kWidth), y = (int)(demo_random(&seed) % 110);
            if ((s + demo->frame / 4) % 7) span(y, x, x);
        }
        int sunY = 250 + demo->frame;
        disc(320, sunY, 70, kGlow);
        disc(320, sunY, 56, kSun);
        /* Hills in front of the sun. */
        setReset(kHill);
        for (int x = 0; x < kWidth; x += 8) {
            int top = 262 - demo_sin(x / 2 + 40) * 22 / 1024 - demo_sin(x * 3 / 2) * 6 / 1024;
            for (int y = top; y < kHorizon; ++y) span(y, x, x + 7);
        }
        band(kHorizon, kHeight, kWater);
        for (int y = kHorizon + 8; y < kHeight; y += 12) band(y, y + 1, (uint8_t)(kWater + 1 + (y - kHorizon) / 60));
        reflect(demo->frame);
        writeMode(0x00);
        vga_set(0x3CE, 0x01, 0x00);
        bitMask(0xFF);
    } while (demo_frame(demo, kFrames));
}
