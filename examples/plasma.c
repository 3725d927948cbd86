/* plasma: the classic palette-cycling plasma. The picture is drawn once;
 * every frame after that only the palette turns, so the colours flow.
 *
 *   plasma [--window] [--out DIR]     headless: writes DIR/plasma.png
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <quorvan.h>
#include <quorvan/machine.h>

/* 320 x 200 in 256 colours with a linear frame buffer. (BIOS mode 13h has
 * the same size but no linear frame buffer: GETMODEINFO knows nothing of
 * it, so the library cannot draw there.) */
#define MODE 0x150
#define PI 3.14159265358979

int main(int argc, char **argv) {
    const char *out = ".";
    int window = 0;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--window") == 0) window = 1;
        else if (strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
        else return fprintf(stderr, "usage: plasma [--window] [--out DIR]\n"), 2;
    }

    GETVBEVER(); /* ends the program when there is no VBE firmware */
    SETVESAMODE(0x4000 | MODE);
    QV_MODE_INFO *info = GETMODEINFO(MODE); /* records bytes per line for drawing */
    int16_t width = (int16_t)info->x_resolution, height = (int16_t)info->y_resolution;
    SETPARAMS(width, height);
    CREATEVSEG(); /* maps the frame buffer: drawing works from here on */
    if (window) window = qv_machine_open_window();

    /* 256 colours round a closed loop, so that turning them never jumps. */
    static QV_PALETTE_ENTRY colours[256], shown[256];
    for (int i = 0; i < 256; ++i) {
        double a = i * 2 * PI / 256;
        colours[i].red = (uint8_t)(32 + 31 * sin(a));
        colours[i].green = (uint8_t)(32 + 31 * sin(a + 2 * PI / 3));
        colours[i].blue = (uint8_t)(32 + 31 * sin(a + 4 * PI / 3));
    }
    SETPALETTE(colours, 0);

    /* Draw the plasma a line at a time: a one-line Image for PUTIMAGE. */
    static uint8_t line[4 + 1024];
    line[0] = (uint8_t)(width & 0xFF);
    line[1] = (uint8_t)(width >> 8);
    line[2] = 1; /* height 1 */
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double u = x * 10.0 / width, w = y * 10.0 / width, cu = u - 5, cw = w - 5.0 * height / width;
            double v = sin(u * 1.7) + sin(w * 2.8) + sin((u + w) * 1.5) + sin(sqrt(cu * cu + cw * cw) * 2.2);
            line[4 + x] = (uint8_t)((v + 4) * 255 / 8);
        }
        PUTIMAGE(0, (int16_t)y, line);
    }

    /* Turn the palette one step a frame: 4 seconds headless, until a key
     * (or 30 seconds) in the window. */
    int frames = window ? 60 * 30 : 240;
    for (int frame = 0; frame < frames; ++frame) {
        for (int i = 0; i < 256; ++i) shown[i] = colours[(i + frame) & 255];
        SETPALETTE(shown, 0);
        qv_machine_wait_retrace();
        if (window && !qv_machine_keyboard_empty()) break;
    }

    char path[4096];
    snprintf(path, sizeof path, "%s/plasma.png", out);
    if (!qv_machine_save_png(path)) return 1;
    printf("%s\n", path);
    SETMODE(3);
    return 0;
}
