/* The standard palette most scenes draw with. */
#include "demo.h"

/* Fills 256-entry palettes whose components run from 0 to 63. The standard layout holds sixteen
   text colours at 0-15, a 6 x 6 x 6 cube at 16-231 and greys at 232-255. The filling loops and the
   scenes take their indices from the same two functions, so a change of layout must keep those
   ranges apart. Ramps overwrite a run of entries and leave the rest alone. */
static void setEntry(QV_PALETTE_ENTRY *e, int red, int green, int blue) {
    e->red = (uint8_t)red;
    e->green = (uint8_t)green;
    e->blue = (uint8_t)blue;
}

void demo_standard_palette(QV_PALETTE_ENTRY palette[256]) {
    static const uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int i = 0; i < 16; ++i) setEntry(&palette[i], text[i][0], text[i][1], text[i][2]);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) setEntry(&palette[demo_cube(r, g, b)], r * 63 / 5, g * 63 / 5, b * 63 / 5);
    for (int i = 0; i < 24; ++i) {
        /* Runs from 3 at i = 0 to 60 at i = 23, so no grey repeats the cube's black or white. */
        int v = 3 + i * 57 / 23;
        setEntry(&palette[demo_grey(i)], v, v, v);
    }
}

uint8_t demo_cube(int r, int g, int b) { return (uint8_t)(16 + r * 36 + g * 6 + b); }

uint8_t demo_grey(int g) { return (uint8_t)(232 + g); }

void demo_ramp(QV_PALETTE_ENTRY palette[256], int first, int count, const uint8_t from[3], const uint8_t to[3]) {
    for (int i = 0; i < count && first + i < 256; ++i) {
        /* Dividing by count - 1 makes the last entry exactly "to"; a single entry divides by 1 and
           gets "from". */
        int of = count > 1 ? count - 1 : 1;
        setEntry(&palette[first + i], from[0] + (to[0] - from[0]) * i / of, from[1] + (to[1] - from[1]) * i / of,
                 from[2] + (to[2] - from[2]) * i / of);
    }
}

/* A component of 20 climbs from 2 to 20, then from 20 to 50; colour itself ends the first run and
   starts the second. */
void demo_ball_ramp(QV_PALETTE_ENTRY palette[256], int first, const uint8_t colour[3]) {
    const uint8_t dark[3] = {(uint8_t)(colour[0] / 7), (uint8_t)(colour[1] / 7), (uint8_t)(colour[2] / 7)};
    uint8_t light[3];
    for (int i = 0; i < 3; ++i) light[i] = (uint8_t)(colour[i] + (63 - colour[i]) * 7 / 10);
    demo_ramp(palette, first, 14, dark, colour);
    demo_ramp(palette, first + 14, DEMO_BALL_SHADES - 14, colour, light);
}
