/* scroller: a side-scroller's screen. The logical screen is 2048 pixels
 * wide; the display pans along it above a status line that stays put. A
 * ship flies over the landscape as a sprite, the background under it saved
 * and restored each frame; the mouse cursor rides along.
 *
 *   scroller [--window] [--out DIR] [--fonts DIR]   headless: DIR/scroller.png
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <quorvan.h>
#include <quorvan/machine.h>

#ifndef QUORVAN_FONT_DIR
#define QUORVAN_FONT_DIR "."
#endif
#define MODE 0x101   /* 640 x 480 */
#define WORLD 2048   /* logical width */
#define STATUS 24    /* status lines: logical lines 0 to 23 */

static void setColour(QV_PALETTE_ENTRY *p, int i, int r, int g, int b) {
    p[i].red = (uint8_t)r, p[i].green = (uint8_t)g, p[i].blue = (uint8_t)b;
}

int main(int argc, char **argv) {
    const char *out = ".", *fonts = QUORVAN_FONT_DIR;
    int window = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--window") == 0) window = 1;
        else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) fonts = argv[++i];
        else return fprintf(stderr, "usage: scroller [--window] [--out DIR] [--fonts DIR]\n"), 2;
    }
    /* LOADFONT takes names of at most 53 characters: load from the folder. */
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(fonts) != 0) return fprintf(stderr, "scroller: no font folder %s\n", fonts), 1;
    LOADFONT(QV_STR("quorvan-sans.qvf"), 0);
    if (chdir(here) != 0) return 1;

    GETVBEVER();
    SETVESAMODE(0x4000 | MODE);
    QV_MODE_INFO *info = GETMODEINFO(MODE);
    int16_t width = (int16_t)info->x_resolution, height = (int16_t)info->y_resolution;
    SETPARAMS(width, height);
    SETVIRTUAL(WORLD, height, STATUS); /* before CREATEVSEG, which maps the logical size */
    GETMODEINFO(MODE);                  /* again: drawing now steps WORLD bytes a line */
    CREATEVSEG();
    SETCLIP(0, 0, WORLD, height); /* sprites clip to the logical screen, not the visible one */
    if (window) window = qv_machine_open_window();

    /* 0-15 fixed colours, 16-79 sky, 80-95 hills, 96-111 ground. */
    QV_PALETTE_ENTRY p[256];
    memset(p, 0, sizeof p);
    setColour(p, 1, 8, 8, 24), setColour(p, 2, 63, 63, 63), setColour(p, 3, 63, 50, 0);
    setColour(p, 4, 50, 10, 10), setColour(p, 5, 20, 20, 30), setColour(p, 6, 40, 56, 63);
    for (int i = 0; i < 64; ++i) setColour(p, 16 + i, 10 + i / 3, 20 + i / 2, 40 + i / 3);
    for (int i = 0; i < 16; ++i) setColour(p, 80 + i, 10 + i, 30 + i, 14), setColour(p, 96 + i, 30 - i, 20 - i, 8);
    SETPALETTE(p, 0);

    /* The world below the status area: sky, hills, ground stripes. */
    for (int y = STATUS; y < height; ++y) {
        SETCOL((uint8_t)(16 + (y - STATUS) * 64 / (height - STATUS)));
        HLINE(0, WORLD - 1, (int16_t)y);
    }
    for (int x = 0; x < WORLD; ++x) {
        int top = 330 - ((x * 7) % 160 < 80 ? (x * 7) % 160 : 160 - (x * 7) % 160) / 2 - (x % 512 < 256 ? x % 256 : 256 - x % 256) / 4;
        SETCOL((uint8_t)(80 + x / 16 % 16));
        VLINE((int16_t)x, (int16_t)top, 399);
    }
    for (int y = 400; y < height; ++y) {
        SETCOL((uint8_t)(96 + (y - 400) / 5));
        HLINE(0, WORLD - 1, (int16_t)y);
    }

    /* The ship, 28 x 12, from text: 0 (.) is transparent. */
    static const char *const kShip[12] = {
        "......##....................", "......####..................", ".....######.................",
        "...=#########...............", ">>=##########oo#####........", ">>>=#########ooo#######=====",
        ">>>=#########ooo#######=====", ">>=##########oo#####........", "...=#########...............",
        ".....######.................", "......####..................", "......##....................",
    };
    static uint8_t ship[4 + 28 * 12], under[4 + 28 * 12], arrow[4 + 8 * 8];
    ship[0] = 28, ship[2] = 12, arrow[0] = 8, arrow[2] = 8;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 28; ++x) {
            char c = kShip[y][x];
            ship[4 + y * 28 + x] = (uint8_t)(c == '#' ? 4 : c == 'o' ? 6 : c == '=' ? 2 : c == '>' ? 3 : 0);
        }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) arrow[4 + y * 8 + x] = (uint8_t)(x <= y && x + y < 12 ? (x == 0 || x == y ? 1 : 2) : 0);
    SETCURSOR(0, 0, arrow);
    SETCURSWIN(0, STATUS, WORLD - 1, (int16_t)(height - 1));

    int frames = window ? 60 * 60 : 300, saved = 0;
    int16_t shipX = 0, shipY = 0, scroll = 0;
    for (int frame = 0; frame < frames && scroll < WORLD - width; ++frame) {
        HIDECURS(); /* the cursor comes off before anything is drawn under it */
        if (saved) PUTIMAGE(shipX, shipY, under);
        scroll = (int16_t)(frame * 4);
        shipX = (int16_t)(scroll + 120 + frame % 120);
        shipY = (int16_t)(180 + (frame % 80 < 40 ? frame % 80 : 80 - frame % 80));
        GETIMAGE(shipX, shipY, (int16_t)(shipX + 27), (int16_t)(shipY + 11), under);
        saved = 1;
        PUTSPR(shipX, shipY, ship);
        MOVECURS((int16_t)(shipX + 36), (int16_t)(shipY + 20));
        SHOWCURS();

        /* The status area: logical lines 0 to STATUS - 1. */
        char status[80];
        snprintf(status, sizeof status, "distance %4d   frame %3d   SCROLLTO(%d, %d)", scroll, frame, scroll, STATUS);
        SETCOL(1);
        BAR(0, 0, (int16_t)(width - 1), STATUS - 1);
        SETFCOL(2, 2, 2);
        uint8_t text[81] = {(uint8_t)strlen(status)};
        memcpy(text + 1, status, text[0]);
        WRTSTR(8, 4, text);
        SCROLLTO(scroll, STATUS); /* the view starts below the status area */
        qv_machine_wait_retrace();
        if (window && !qv_machine_keyboard_empty()) break;
    }

    char path[4096];
    snprintf(path, sizeof path, "%s/scroller.png", out);
    if (!qv_machine_save_png(path)) return 1;
    printf("%s\n", path);
    SETMODE(3);
    return 0;
}
