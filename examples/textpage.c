/* textpage: a page of text in fonts converted from Debian's archive by the
 * build: a heading in DejaVu Serif 24 and a paragraph in DejaVu Sans 16,
 * anti-aliased (three colours: the ink and two blends towards the paper),
 * wrapped to the page with GETSTRLEN.
 *
 *   textpage [--window] [--out DIR] [--fonts DIR]   headless: DIR/textpage.png
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <quorvan.h>
#include <quorvan/machine.h>

#ifndef QUORVAN_FONT_DIR
#define QUORVAN_FONT_DIR "."
#endif
#define MODE 0x101
enum { PAPER = 1, INK, DARK_BLEND, LIGHT_BLEND, RULE, MARGIN = 48 };

static const char *const kText =
    "A font for this library is a 240-byte header and 224 glyphs of two bits per pixel: transparent, the ink "
    "and two blends. qvfont makes one from the fonts people have, bitmap or outline, and keeps every pixel of "
    "their ink. WRTSTR draws the three values in the three colours of SETFCOL, so anti-aliased edges blend "
    "into whatever lies behind the text, as long as the palette holds the colours between ink and paper.";

/* A length-prefixed copy of `n` characters of `s`. */
static const uint8_t *pstr(const char *s, size_t n) {
    static uint8_t buffer[256];
    buffer[0] = (uint8_t)(n > 255 ? 255 : n);
    memcpy(buffer + 1, s, buffer[0]);
    return buffer;
}

int main(int argc, char **argv) {
    const char *out = ".", *fonts = QUORVAN_FONT_DIR;
    int window = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--window") == 0) window = 1;
        else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else if (strcmp(argv[i], "--fonts") == 0 && i + 1 < argc) fonts = argv[++i];
        else return fprintf(stderr, "usage: textpage [--window] [--out DIR] [--fonts DIR]\n"), 2;
    }
    /* LOADFONT takes names of at most 53 characters: load from the folder.
     * Each font loaded becomes the current one; GETFONTNUM finds it again. */
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(fonts) != 0) return fprintf(stderr, "textpage: no font folder %s\n", fonts), 1;
    LOADFONT(QV_STR("dejavu-serif-24.qvf"), 0);
    LOADFONT(QV_STR("dejavu-sans-16.qvf"), 0);
    if (chdir(here) != 0) return 1;
    int16_t serif = GETFONTNUM(QV_STR("DejaVuSer24")), sans = GETFONTNUM(QV_STR("DejaVuSan16"));

    GETVBEVER();
    SETVESAMODE(0x4000 | MODE);
    QV_MODE_INFO *info = GETMODEINFO(MODE);
    int16_t width = (int16_t)info->x_resolution, height = (int16_t)info->y_resolution;
    SETPARAMS(width, height);
    CREATEVSEG();
    if (window) window = qv_machine_open_window();

    /* Paper, ink, and the blends at two thirds and one third of the way. */
    SETRGBREG(PAPER, 60, 58, 52, 0);
    SETRGBREG(INK, 8, 10, 20, 0);
    SETRGBREG(DARK_BLEND, 25, 26, 31, 0);
    SETRGBREG(LIGHT_BLEND, 43, 42, 41, 0);
    SETRGBREG(RULE, 50, 20, 16, 0);
    SETCOL(PAPER);
    CLEAR();
    SETFCOL(INK, DARK_BLEND, LIGHT_BLEND);
    SETFONTMODE(0); /* outline fonts bring their own spacing: no extra gap */

    SETFONT((uint8_t)serif);
    const uint8_t *heading = QV_STR("Fonts that look right");
    WRTSTR((int16_t)((width - GETSTRLEN(heading)) / 2), 40, heading);
    SETCOL(RULE);
    BAR(MARGIN, 80, (int16_t)(width - MARGIN), 81);

    /* Words onto lines: a line takes words while GETSTRLEN says they fit. */
    SETFONT((uint8_t)sans);
    int16_t y = 100;
    for (const char *line = kText; *line; y += 24) {
        size_t fits = 0, n = 0;
        while (line[n]) {
            size_t end = n;
            while (line[end] == ' ') ++end;
            while (line[end] && line[end] != ' ') ++end;
            if (GETSTRLEN(pstr(line, end)) > width - 2 * MARGIN && fits > 0) break;
            fits = n = end;
        }
        WRTSTR(MARGIN, y, pstr(line, fits));
        line += fits;
        while (*line == ' ') ++line;
    }

    /* Headless the page is done; in the window it stays up until a key. */
    for (int frame = 0; window && frame < 60 * 60 && qv_machine_keyboard_empty(); ++frame) qv_machine_wait_retrace();
    char path[4096];
    snprintf(path, sizeof path, "%s/textpage.png", out);
    if (!qv_machine_save_png(path)) return 1;
    printf("%s\n", path);
    SETMODE(3);
    return 0;
}
