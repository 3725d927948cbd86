/* Sprites the scenes share: balls and pointers. */
#include <math.h>
#include <string.h>

#include "demo.h"

/* Builds sprites in caller-supplied buffers: a four-byte header with width and height, low byte
   first, then one palette index per pixel, row by row, with 0 as transparent. The high bytes stay
   zero, so neither side may exceed 255. Balls are shaded by calculation and matched to the loaded
   palette, while the pointers are copied from character patterns in two caller-chosen colours. */
static void setSize(uint8_t *sprite, int width, int height) {
    sprite[0] = (uint8_t)width;
    sprite[1] = 0;
    sprite[2] = (uint8_t)height;
    sprite[3] = 0;
}

/* Needs size * size + 4 bytes, and demo_use_palette must have run first, because the indices come
   from the colour table it refreshes. A later palette change does not update the sprite. */
void demo_ball(const Demo *demo, uint8_t *sprite, int size, int red, int green, int blue) {
    setSize(sprite, size, size);
    uint8_t *pixels = sprite + 4;
    /* Light from the top left and a little in front. */
    const double lx = -0.45, ly = -0.55, lz = 0.70;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            /* Samples pixel centres scaled to a unit circle: at size 48, x = 0 gives -47/48 and x
               = 47 gives 47/48, so the ball is symmetric. */
            double nx = (2.0 * x + 1 - size) / size, ny = (2.0 * y + 1 - size) / size;
            double d2 = nx * nx + ny * ny;
            if (d2 >= 1.0) {
                pixels[y * size + x] = 0;
                continue;
            }
            double nz = sqrt(1.0 - d2);
            double diffuse = nx * lx + ny * ly + nz * lz;
            if (diffuse < 0) diffuse = 0;
            /* The highlight: where the normal halves light and eye. */
            double hx = lx, hy = ly, hz = lz + 1.0, hl = sqrt(hx * hx + hy * hy + hz * hz);
            double along = (nx * hx + ny * hy + nz * hz) / hl;
            double shine = along > 0 ? pow(along, 24) : 0;
            double shade = 0.18 + 0.82 * diffuse;
            /* Shine moves the shaded colour at most 70% of the way to 63. With no light or shine,
               the 0.18 ambient share turns a red of 63 into 11. */
            int r = (int)(red * shade + (63 - red * shade) * shine * 0.7);
            int g = (int)(green * shade + (63 - green * shade) * shine * 0.7);
            int b = (int)(blue * shade + (63 - blue * shade) * shine * 0.7);
            uint8_t index = demo_nearest(demo, r, g, b);
            pixels[y * size + x] = index ? index : DEMO_DARK_GREY; /* 0 would be transparent */
        }
    }
}

/* Each row needs at least width characters. Characters other than 1 and 2 become transparent, and
   so would an outline or fill of 0. */
static void fromRows(uint8_t *sprite, const char *const *rows, int width, int height, uint8_t outline, uint8_t fill) {
    setSize(sprite, width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char c = rows[y][x];
            sprite[4 + y * width + x] = c == '1' ? outline : c == '2' ? fill : 0;
        }
    }
}

void demo_arrow(uint8_t *sprite, uint8_t outline, uint8_t fill) {
    static const char *const rows[16] = {
        "1..........", "11.........", "121........", "1221.......", "12221......", "122221.....",
        "1222221....", "12222221...", "122222221..", "1222222221.", "12222211111", "1221221....",
        "121.1221...", "11..1221...", "1....1221..", ".....111...",
    };
    fromRows(sprite, rows, 11, 16, outline, fill);
}

void demo_ibeam(uint8_t *sprite, uint8_t outline, uint8_t fill) {
    static const char *const rows[16] = {
        "111.111", "1221221", "1112111", "..121..", "..121..", "..121..", "..121..", "..121..",
        "..121..", "..121..", "..121..", "..121..", "..121..", "1112111", "1221221", "111.111",
    };
    fromRows(sprite, rows, 7, 16, outline, fill);
}
