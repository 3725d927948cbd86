/* Scene: the unclipped primitives. Four panels fill in over the frames:
 * graph paper of HLINE and VLINE with a curve of PUTP, nested RECTs, a bar
 * chart of BARs, and a fan of PUTP lines. */
#include "demo.h"

/* Fills four panels a little more on every frame, erasing nothing between frames. The scene draws
   the backgrounds, borders, captions and grid once, then its loop lets each helper add to its
   panel. The curve and the fan remember how far they have come and draw just the new pieces, while
   rectangles and bars are drawn again from the frame number, which works because they only grow in
   count or height. The helpers leave the bottom 26 rows of a panel to its caption. */
enum { kFrames = 150 };

/* Corners in screen pixels. x1, y1 must be the top left one, since the helpers count upwards from
   it and halve the differences. */
typedef struct Panel {
    int16_t x1, y1, x2, y2;
} Panel;

static void drawPanel(const Demo *demo, const Panel *p, const char *caption) {
    SETCOL(demo_grey(3));
    BAR(p->x1, p->y1, p->x2, p->y2);
    /* The border comes after the fill, which covers the same edge pixels. */
    SETCOL(demo_grey(10));
    RECT(p->x1, p->y1, p->x2, p->y2);
    SETFONT(demo->fonts.sans);
    SETFCOL(DEMO_YELLOW, DEMO_YELLOW, DEMO_YELLOW);
    demo_text((int16_t)(p->x1 + 8), (int16_t)(p->y2 - 20), caption);
}

static void graphPaper(const Panel *p) {
    for (int16_t x = (int16_t)(p->x1 + 10); x < p->x2; x = (int16_t)(x + 10)) {
        /* Every fifth line is brighter, counted from the panel edge: with x1 = 12 those at 62,
           112, 162 and so on. */
        SETCOL((x - p->x1) % 50 == 0 ? demo_cube(0, 2, 3) : demo_cube(0, 1, 1));
        VLINE(x, (int16_t)(p->y1 + 1), (int16_t)(p->y2 - 26));
    }
    for (int16_t y = (int16_t)(p->y1 + 10); y < p->y2 - 25; y = (int16_t)(y + 10)) {
        SETCOL((y - p->y1) % 50 == 0 ? demo_cube(0, 2, 3) : demo_cube(0, 1, 1));
        HLINE((int16_t)(p->x1 + 1), (int16_t)(p->x2 - 1), y);
    }
}

/* Point t (0..1023) of a Lissajous curve in the panel. */
static void curvePoint(const Panel *p, int t, int *x, int *y) {
    int cx = (p->x1 + p->x2) / 2, cy = (p->y1 + p->y2 - 26) / 2;
    int rx = (p->x2 - p->x1) / 2 - 12, ry = (p->y2 - p->y1 - 26) / 2 - 10;
    *x = cx + demo_sin(3 * t / 4) * rx / 1024;
    *y = cy + demo_sin(t + 64) * ry / 1024 * demo_sin(t / 4 + 64) / 1024;
}

static void nestedRectangles(const Panel *p, int count) {
    int cx = (p->x1 + p->x2) / 2, cy = (p->y1 + p->y2 - 26) / 2;
    for (int i = 0; i < count; ++i) {
        /* Half sizes, from 140 x 80 down to 21 x 12 at i = 17; beyond i = 19 they would no longer
           be positive. */
        int w = 140 - i * 7, h = 80 - i * 4;
        /* Around the colour wheel of the cube. */
        static const uint8_t wheel[6][3] = {{5, 0, 0}, {5, 5, 0}, {0, 5, 0}, {0, 5, 5}, {0, 0, 5}, {5, 0, 5}};
        const uint8_t *c = wheel[i % 6];
        SETCOL(demo_cube(c[0], c[1], c[2]));
        /* Odd ones with their corners given the other way round: RECT
         * orders them. */
        if (i & 1) RECT((int16_t)(cx + w), (int16_t)(cy + h), (int16_t)(cx - w), (int16_t)(cy - h));
        else RECT((int16_t)(cx - w), (int16_t)(cy - h), (int16_t)(cx + w), (int16_t)(cy + h));
    }
}

static void barChart(const Panel *p, int frame) {
    static const int values[9] = {62, 88, 45, 120, 97, 134, 76, 110, 150};
    const int16_t base = (int16_t)(p->y2 - 30);
    for (int i = 0; i < 9; ++i) {
        /* Each bar starts 8 pixels of growth behind its left neighbour. The last one, 150 high, is
           full at frame 72: 72 * 3 - 64 = 152, cut to 150. */
        int grown = frame * 3 - i * 8;
        int h = grown < 0 ? 0 : grown > values[i] ? values[i] : grown;
        int16_t x = (int16_t)(p->x1 + 20 + i * 30);
        if (h == 0) continue;
        SETCOL(demo_grey(1)); /* shadow */
        BAR((int16_t)(x + 4), (int16_t)(base - h + 4), (int16_t)(x + 21), base);
        SETCOL(demo_cube(1 + i % 5, 5 - i / 2, 2 + i % 3));
        BAR(x, (int16_t)(base - h), (int16_t)(x + 17), (int16_t)(base - 1));
        SETCOL(DEMO_WHITE);
        HLINE(x, (int16_t)(x + 17), (int16_t)(base - h));
    }
    /* Drawn last because the shadows reach down onto this row. */
    SETCOL(demo_grey(16));
    HLINE((int16_t)(p->x1 + 10), (int16_t)(p->x2 - 10), base);
}

/* Lines `from` to `to` - 1 of a fan from the bottom left corner. */
static void fan(const Panel *p, int from, int to) {
    const int ox = p->x1 + 10, oy = p->y2 - 30;
    for (int i = from; i < to; ++i) {
        /* Step 0 points right and step 32 straight up (angle 64), so a full fan takes 33 lines. */
        int angle = i * 64 / 32; /* a quarter turn in 32 steps */
        int x = ox + demo_sin(angle + 64) * 270 / 1024, y = oy - demo_sin(angle) * 150 / 1024;
        SETCOL(demo_cube(5 - i / 7, i / 7, 3 + (i & 1) * 2));
        demo_line(ox, oy, x, y);
    }
}

void scene_primitives(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    demo_set_mode(demo, 0x101);
    demo_standard_palette(palette);
    demo_use_palette(demo, palette);
    SETCOL(demo_cube(0, 0, 1));
    CLEAR();
    demo_title(demo, "Primitives", "PUTP, HLINE, VLINE, RECT, BAR, CLEAR: unclipped, at full speed");

    const Panel paper = {12, 62, 315, 266}, rects = {324, 62, 627, 266}, bars = {12, 274, 315, 470},
                lines = {324, 274, 627, 470};
    drawPanel(demo, &paper, "HLINE and VLINE, a curve of PUTP");
    drawPanel(demo, &rects, "RECT, corners in either order");
    drawPanel(demo, &bars, "BAR");
    drawPanel(demo, &lines, "lines of PUTP pixels");
    /* The grid must precede the loop, or it would cover the curve. */
    graphPaper(&paper);

    int traced = 0, fanned = 0;
    do {
        /* Each frame adds to every panel. */
        int upTo = demo->frame * 1024 / (kFrames - 20);
        if (upTo > 1024) upTo = 1024;
        SETCOL(DEMO_LIGHT_CYAN);
        /* Reaches 1024 at frame 130; there the curve is back at its starting point, so the last
           segment closes it. */
        for (; traced < upTo; ++traced) {
            int x0, y0, x1, y1;
            curvePoint(&paper, traced, &x0, &y0);
            curvePoint(&paper, traced + 1, &x1, &y1);
            demo_line(x0, y0, x1, y1);
        }
        nestedRectangles(&rects, demo->frame / 6 > 18 ? 18 : demo->frame / 6);
        barChart(&bars, demo->frame);
        int fanTo = demo->frame / 4 > 33 ? 33 : demo->frame / 4;
        fan(&lines, fanned, fanTo);
        fanned = fanTo;
    } while (demo_frame(demo, kFrames));
}
