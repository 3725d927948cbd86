/* qvdemo: a small client of the library. It checks the VBE firmware, sets a
 * linear-frame-buffer mode with a split-screen status line, loads a palette
 * and the project's font, and draws a scene with bars, sprites, text and the
 * mouse cursor. Headless: it reports what it did, and --png writes the
 * monitor picture.
 *
 *   qvdemo [--mode 0x101] [--font FILE] [--png FILE]
 */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "quorvan.h"
#include "quorvan/machine.h"

#define STATUS_LINES 24

/* A length-prefixed copy of a C string (up to 255 characters). */
static const uint8_t *pstr(const char *text) {
    static uint8_t buffers[4][256];
    static int next = 0;
    uint8_t *b = buffers[next++ & 3];
    size_t n = strlen(text);
    if (n > 255) n = 255;
    b[0] = (uint8_t)n;
    memcpy(b + 1, text, n);
    return b;
}

/* Sky and floor colours of the background at height t (0 to 63). */
static void skyColour(int t, uint8_t rgb[3]) {
    rgb[0] = (uint8_t)(t / 3);
    rgb[1] = (uint8_t)(8 + t / 2);
    rgb[2] = (uint8_t)(63 - t / 2);
}

static void floorColour(int t, uint8_t rgb[3]) {
    rgb[0] = (uint8_t)(20 + t / 4);
    rgb[1] = (uint8_t)(14 + t / 5);
    rgb[2] = 8;
}

static void setEntry(QV_PALETTE_ENTRY *e, int red, int green, int blue) {
    e->red = (uint8_t)red;
    e->green = (uint8_t)green;
    e->blue = (uint8_t)blue;
}

/* Entries 0-15 the text colours, 16-63 the sky, 64-79 the floor, 80-229 a
 * 5 x 6 x 5 colour cube, 230-255 a grey ramp. */
static void makePalette(QV_PALETTE_ENTRY palette[256]) {
    static const uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                        {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                        {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                        {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    uint8_t rgb[3];
    for (int i = 0; i < 16; ++i) setEntry(&palette[i], text[i][0], text[i][1], text[i][2]);
    for (int i = 0; i < 48; ++i) {
        skyColour(i * 42 / 47, rgb);
        setEntry(&palette[16 + i], rgb[0], rgb[1], rgb[2]);
    }
    for (int i = 0; i < 16; ++i) {
        floorColour(42 + i * 21 / 15, rgb);
        setEntry(&palette[64 + i], rgb[0], rgb[1], rgb[2]);
    }
    for (int i = 0; i < 150; ++i) setEntry(&palette[80 + i], i / 30 * 63 / 4, i / 5 % 6 * 63 / 5, i % 5 * 63 / 4);
    for (int i = 0; i < 26; ++i) {
        int v = 2 + i * 61 / 25;
        setEntry(&palette[230 + i], v, v, v);
    }
}

/* A shaded ball, transparent outside its circle. */
static void makeBall(uint8_t *sprite, int size, const uint8_t *cube, int red, int green, int blue) {
    sprite[0] = (uint8_t)size;
    sprite[1] = 0;
    sprite[2] = (uint8_t)size;
    sprite[3] = 0;
    uint8_t *pixels = sprite + 4;
    int r = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int dx = x - r, dy = y - r;
            int d2 = dx * dx + dy * dy;
            if (d2 >= r * r) {
                pixels[y * size + x] = 0;
                continue;
            }
            /* Light from the top left. */
            int lx = x - r / 2, ly = y - r / 2;
            int shade = 63 - (lx * lx + ly * ly) * 48 / (r * r * 2);
            if (shade < 8) shade = 8;
            int cr = red * shade / 63, cg = green * shade / 63, cb = blue * shade / 63;
            uint8_t index = cube[(cr >> 2) * 256 + (cg >> 2) * 16 + (cb >> 2)];
            pixels[y * size + x] = index ? index : 16; /* 0 would be transparent */
        }
    }
}

/* The classic arrow pointer, 11 x 16: 1 outline, 2 fill. */
static const char *const kArrow[16] = {
    "1..........", "11.........", "121........", "1221.......", "12221......", "122221.....",
    "1222221....", "12222221...", "122222221..", "1222222221.", "12222211111", "1221221....",
    "121.1221...", "11..1221...", "1....1221..", ".....111...",
};

static void makeArrow(uint8_t *sprite, uint8_t outline, uint8_t fill) {
    sprite[0] = 11;
    sprite[1] = 0;
    sprite[2] = 16;
    sprite[3] = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 11; ++x) {
            char c = kArrow[y][x];
            sprite[4 + y * 11 + x] = c == '1' ? outline : c == '2' ? fill : 0;
        }
    }
}

static void usage(void) {
    fprintf(stderr, "usage: qvdemo [--mode 0x101|0x103|0x105|0x107] [--font FILE] [--png FILE]\n");
}

int main(int argc, char **argv) {
    unsigned long mode = 0x101;
    const char *png = NULL;
    const char *font = QUORVAN_DEMO_FONT;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            char *end = NULL;
            mode = strtoul(argv[++i], &end, 0);
            if (!end || *end || mode < 0x100 || mode > 0x1FF) {
                fprintf(stderr, "qvdemo: --mode takes a VBE mode number from 0x100 to 0x1FF\n");
                return 2;
            }
        } else if (strcmp(argv[i], "--font") == 0 && i + 1 < argc) {
            font = argv[++i];
        } else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            usage();
            return 2;
        }
    }
    FILE *probe = fopen(font, "rb");
    if (!probe) {
        fprintf(stderr, "qvdemo: cannot open the font %s; pass --font FILE\n", font);
        return 1;
    }
    fclose(probe);
    /* File names reach the library as DOS-length names (53 characters at
     * most), so a long path is opened from the font's own folder. */
    static char pngPath[PATH_MAX];
    const char *fontName = font;
    if (strlen(font) > 53) {
        if (png && png[0] != '/') {
            if (!getcwd(pngPath, sizeof pngPath) || strlen(pngPath) + strlen(png) + 2 > sizeof pngPath) {
                fprintf(stderr, "qvdemo: the screenshot path %s is too long\n", png);
                return 1;
            }
            strcat(pngPath, "/");
            strcat(pngPath, png);
            png = pngPath;
        }
        const char *slash = strrchr(font, '/');
        static char folder[PATH_MAX];
        size_t length = slash ? (size_t)(slash - font) : 0;
        if (length >= sizeof folder) length = sizeof folder - 1;
        memcpy(folder, font, length);
        folder[length] = '\0';
        fontName = slash ? slash + 1 : font;
        if ((length && chdir(folder) != 0) || strlen(fontName) > 53) {
            fprintf(stderr, "qvdemo: cannot use the font %s; pass a --font path of at most 53 characters\n", font);
            return 1;
        }
    }

    uint16_t version = GETVBEVER();
    printf("%s: %s\n", qv_module_name(), qv_module_description());
    printf("VBE version %u.%u\n", version >> 8, version & 0xFF);

    SETVESAMODE((uint16_t)(mode | 0x4000));
    QV_MODE_INFO *info = GETMODEINFO((uint16_t)mode);
    if (!(info->mode_attributes & 0x01) || GETMODE() != (mode | 0x4000)) {
        fprintf(stderr, "qvdemo: mode %03lXh could not be set\n", mode);
        SETMODE(3);
        return 1;
    }
    int16_t width = (int16_t)info->x_resolution, height = (int16_t)info->y_resolution;
    printf("mode %03lXh: %d x %d, %u bits per pixel, %u bytes per scan line, frame buffer at %08lXh\n", mode,
           width, height, info->bits_per_pixel, info->bytes_per_scan_line, (unsigned long)info->phys_base_ptr);

    /* The logical screen holds the status area above the main view. */
    SETPARAMS(width, height);
    SETVIRTUAL(width, (int16_t)(height + STATUS_LINES), STATUS_LINES);
    SETCLIP(0, 0, width, (int16_t)(height + STATUS_LINES));
    uint16_t selector = CREATEVSEG();
    printf("video selector %04Xh maps %lu bytes; status line of %d lines\n", selector,
           (unsigned long)qv_machine_selector_size(selector), STATUS_LINES);

    static QV_PALETTE_ENTRY palette[256];
    makePalette(palette);
    SETPALETTE(palette, 0);
    CALCRGBPAL(255);
    QV_MAIN_ADDR_TABLE tables;
    GETMAINADDR(&tables);

    /* Main view: a sky gradient, then a floor, straight from their palette
     * ramps (the colour cube's cells are too coarse for a smooth ramp). */
    int16_t top = STATUS_LINES;
    int16_t horizon = (int16_t)(height * 2 / 3);
    for (int16_t y = 0; y < height; ++y) {
        if (y < horizon) SETCOL((uint8_t)(16 + y * 47 / (horizon - 1)));
        else SETCOL((uint8_t)(64 + (y - horizon) * 15 / (height - horizon - 1)));
        HLINE(0, (int16_t)(width - 1), (int16_t)(top + y));
    }

    /* A row of colour swatches with frames. */
    int16_t swatch = (int16_t)(width / 10);
    for (int i = 0; i < 8; ++i) {
        int16_t x = (int16_t)(swatch + i * swatch);
        int16_t y = (int16_t)(top + height / 2);
        RGBCOL((uint8_t)((i & 1) ? 63 : 16), (uint8_t)((i & 2) ? 63 : 16), (uint8_t)((i & 4) ? 63 : 16));
        BAR((int16_t)(x + 4), (int16_t)(y + 4), (int16_t)(x + swatch - 8), (int16_t)(y + swatch - 8));
        SETCOL(15);
        RECT((int16_t)(x + 2), (int16_t)(y + 2), (int16_t)(x + swatch - 6), (int16_t)(y + swatch - 6));
    }

    /* Balls, the last one cut by the right edge of the clip rectangle. */
    static uint8_t ball[4 + 48 * 48];
    const int colours[3][3] = {{63, 20, 20}, {20, 63, 20}, {63, 63, 20}};
    for (int i = 0; i < 4; ++i) {
        makeBall(ball, 48, tables.color_cube, colours[i % 3][0], colours[i % 3][1], colours[i % 3][2]);
        int16_t x = (int16_t)(i < 3 ? width / 8 + i * (width / 4) : width - 24);
        PUTSPR(x, (int16_t)(top + height / 4 + (i & 1) * 40), ball);
    }

    /* Text in the project's font. */
    LOADFONT(pstr(fontName), 0);
    SETFCOL(15, 7, 8);
    const uint8_t *title = pstr("256 colours on a linear frame buffer");
    int16_t titleWidth = GETSTRLEN(title);
    WRTSTR((int16_t)((width - titleWidth) / 2), (int16_t)(top + 24), title);
    SETFCOL(14, 14, 14);
    WRTSTR2(8, (int16_t)(top + height - 40), pstr("Sprites, bars, text and a cursor, all through one selector."));

    /* The status area, shown at the bottom by the split screen. */
    SETCOL(1);
    BAR(0, 0, (int16_t)(width - 1), STATUS_LINES - 1);
    SETFCOL(15, 7, 8);
    char status[80];
    snprintf(status, sizeof status, "Mode %03lXh  %d x %d  VBE %u.%u", mode, width, height, version >> 8,
             version & 0xFF);
    WRTSTR(8, 4, pstr(status));

    /* The cursor over all of it. */
    static uint8_t arrow[4 + 11 * 16];
    makeArrow(arrow, 16, 15);
    SETCURSOR(0, 0, arrow);
    SETCURSWIN(0, top, (int16_t)(width - 1), (int16_t)(top + height - 1));
    MOVECURS((int16_t)(width * 2 / 3), (int16_t)(top + height / 3));
    SHOWCURS();
    printf("drew the scene; cursor at (%d, %d)\n", GETCURSX(), GETCURSY());

    if (png) {
        if (!qv_machine_save_png(png)) return 1;
        printf("screenshot written to %s\n", png);
    }
    HIDECURS();
    SETMODE(3);
    printf("back in BIOS mode %u\n", GETMODE());
    return 0;
}
