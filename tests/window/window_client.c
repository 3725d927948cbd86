/* window_client: a program that the window tests start under an X server.
 * It opens the window, draws, and follows commands, one per line on
 * standard input, acknowledging each with a line on standard output:
 *
 *   window_client picture FILE   draws a test picture, writes the machine's
 *                                own RGB picture to FILE, prints "ready",
 *                                then shows it until standard input ends
 *   window_client alternate A B  writes the pictures of two states (palette
 *                                and pan differ) to A and B, prints "ready",
 *                                then switches between them every second
 *                                retrace until standard input ends
 *   window_client modes          101h, then on each line the next of 13h,
 *                                text mode 3; prints the mode it shows
 *   window_client idle           draws and waits for retraces until the
 *                                window is closed
 *   window_client draw FRAMES    draws without pause (frames come from the
 *                                clock), waiting for a retrace now and then
 *   window_client settings       opens nothing itself (QUORVAN_DISPLAY
 *                                decides), draws, waits 3 retraces, ends
 *   window_client input          prints "key XXXX" for every key word that
 *                                interrupt 16h gives and "mouse X Y B" for
 *                                every change interrupt 33h reports
 *   window_client scancodes      prints "code XX" for every byte that its
 *                                interrupt 9 handler reads at port 60h
 *   window_client break          waits for a key word, then loads a font
 *                                that is not there: the console output that
 *                                a pending Ctrl-Break acts on
 *   window_client clicks         prints "press B N X Y" and "release B N X Y"
 *                                for every count that interrupt 33h 05h and
 *                                06h give for button B (0 left, 1 right, 2
 *                                middle): N since the last call, X, Y where
 *                                the last one was
 *   window_client end HOW        prints "ready", and at the first line on
 *                                standard input ends: HOW "fatal" loads a
 *                                font that is not there (a fatal error),
 *                                "return" returns from main; headless too
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static void say(const char *line) {
    printf("%s\n", line);
    fflush(stdout);
}

/* A line on standard input: 1; end of input: -1; nothing yet: 0. */
static int input_line(void) {
    struct pollfd p = {0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return 0;
    char buffer[256];
    if (!fgets(buffer, sizeof buffer, stdin)) return -1;
    return 1;
}

static void set_mode_101(void) {
    SETVESAMODE(0x4101);
    QV_MODE_INFO *info = GETMODEINFO(0x101);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    SETVIRTUAL(640, 960, 0);
    GETMODEINFO(0x101);
    CREATEVSEG();
}

/* Bands of every colour, a frame and a diagonal, so that any offset or
 * scaling error shows. */
static void draw_picture(void) {
    for (int i = 0; i < 256; ++i) {
        SETCOL((uint8_t)i);
        BAR((int16_t)(i * 5 / 2), 0, (int16_t)(i * 5 / 2 + 2), 959);
    }
    SETCOL(15);
    RECT(0, 0, 639, 479);
    for (int i = 0; i < 480; ++i) PUTP((int16_t)(i + 80), (int16_t)i);
    SETCOL(1);
    BAR(100, 500, 300, 700);
}

static int dump(const char *path) {
    uint16_t w = 0, h = 0;
    qv_machine_picture(NULL, 0, &w, &h);
    size_t size = (size_t)w * h * 3;
    uint8_t *rgb = malloc(size);
    if (!rgb || !qv_machine_picture(rgb, size, &w, &h)) return 0;
    FILE *f = fopen(path, "wb");
    int ok = f && fwrite(rgb, 1, size, f) == size;
    if (f) fclose(f);
    free(rgb);
    return ok;
}

/* State 0: default palette, no pan. State 1: colours 0-255 reversed in red,
 * panned down by 40 lines. */
static void set_state(int state) {
    static QV_PALETTE_ENTRY palettes[2][256];
    static int made = 0;
    if (!made) {
        for (int i = 0; i < 256; ++i) {
            uint8_t rgb[3];
            qv_machine_dac_entry((uint8_t)i, rgb);
            palettes[0][i].red = rgb[0];
            palettes[0][i].green = rgb[1];
            palettes[0][i].blue = rgb[2];
            palettes[1][i].red = (uint8_t)(63 - i / 4);
            palettes[1][i].green = (uint8_t)(i % 64);
            palettes[1][i].blue = (uint8_t)((i * 7) % 64);
        }
        made = 1;
    }
    SETPALETTE(palettes[state], 0);
    SCROLLTO(0, (int16_t)(state * 40));
}

/* The scan code bytes an interrupt 9 handler has read, as a DOS game's
 * handler keeps them. */
static unsigned char scancodes[256];
static unsigned scancodes_read;

static void scancode_handler(void) {
    scancodes[scancodes_read % 256] = qv_machine_inp(0x60);
    ++scancodes_read;
    qv_machine_outp(0x20, 0x20);
}

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    const char *scenario = argv[1];
    if (strcmp(scenario, "settings") == 0) {
        set_mode_101();
        draw_picture();
        for (int i = 0; i < 3; ++i) qv_machine_wait_retrace();
        return 0;
    }
    if (strcmp(scenario, "end") == 0 && argc == 3) {
        qv_machine_open_window(); /* headless too: the same end without a window */
        set_mode_101();
        draw_picture();
        say("ready");
        while (input_line() == 0) qv_machine_wait_retrace();
        if (strcmp(argv[2], "fatal") == 0) LOADFONT(QV_STR("no such font.qvf"), 0);
        return 0;
    }
    if (!qv_machine_open_window()) return 3;
    set_mode_101();
    draw_picture();
    if (strcmp(scenario, "picture") == 0 && argc == 3) {
        if (!dump(argv[2])) return 4;
        say("ready");
        while (input_line() == 0) qv_machine_wait_retrace();
        return 0;
    }
    if (strcmp(scenario, "alternate") == 0 && argc == 4) {
        set_state(0);
        if (!dump(argv[2])) return 4;
        set_state(1);
        if (!dump(argv[3])) return 4;
        say("ready");
        for (unsigned frame = 0; input_line() == 0; ++frame) {
            qv_machine_wait_retrace();
            if (frame % 2 == 0) set_state((int)(frame / 2) % 2);
        }
        return 0;
    }
    if (strcmp(scenario, "modes") == 0) {
        say("101h");
        while (input_line() == 0) qv_machine_wait_retrace();
        SETMODE(0x13);
        say("13h");
        while (input_line() == 0) qv_machine_wait_retrace();
        SETMODE(3);
        say("03h");
        while (input_line() == 0) qv_machine_wait_retrace();
        return 0;
    }
    if (strcmp(scenario, "draw") == 0 && argc == 3) {
        long frames = strtol(argv[2], NULL, 10);
        unsigned seed = 1;
        for (long i = 0; i < frames * 200; ++i) {
            seed = seed * 1103515245u + 12345u;
            int16_t x = (int16_t)(seed >> 16) % 600, y = (int16_t)((seed >> 8) % 440);
            SETCOL((uint8_t)seed);
            BAR(x, y, (int16_t)(x + 40), (int16_t)(y + 40));
            if (i % 200 == 199) SETRGBREG((uint8_t)(seed >> 3), (uint8_t)(seed % 64), 20, 40, 0);
            if (i % 1000 == 999) qv_machine_wait_retrace();
        }
        return 0;
    }
    if (strcmp(scenario, "input") == 0) {
        QV_REGS r;
        memset(&r, 0, sizeof r);
        r.w.ax = 0x0000;  /* reset the mouse driver */
        qv_machine_int86(0x33, &r);
        say("ready");
        int x = -1, y = -1, b = -1;
        while (input_line() == 0) {
            qv_machine_wait_retrace();
            for (;;) {
                memset(&r, 0, sizeof r);
                r.h.ah = 0x11;
                qv_machine_int86(0x16, &r);
                if (r.x.flags & 0x40) break;  /* ZF: nothing waiting */
                r.h.ah = 0x10;
                qv_machine_int86(0x16, &r);
                printf("key %04X\n", r.w.ax);
                fflush(stdout);
            }
            memset(&r, 0, sizeof r);
            r.w.ax = 0x0003;
            qv_machine_int86(0x33, &r);
            if (r.w.cx != x || r.w.dx != y || r.w.bx != b) {
                x = r.w.cx;
                y = r.w.dx;
                b = r.w.bx;
                printf("mouse %d %d %d\n", x, y, b);
                fflush(stdout);
            }
        }
        return 0;
    }
    if (strcmp(scenario, "break") == 0) {
        say("ready");
        while (qv_machine_keyboard_empty()) qv_machine_wait_retrace();
        LOADFONT(QV_STR("no such font.qvf"), 0);
        return 0;
    }
    if (strcmp(scenario, "clicks") == 0) {
        QV_REGS r;
        memset(&r, 0, sizeof r);
        r.w.ax = 0x0000;
        qv_machine_int86(0x33, &r);
        say("ready");
        while (input_line() == 0) {
            qv_machine_wait_retrace();
            for (uint16_t button = 0; button < 3; ++button) {
                for (uint16_t function = 5; function <= 6; ++function) {
                    memset(&r, 0, sizeof r);
                    r.w.ax = function;
                    r.w.bx = button;
                    qv_machine_int86(0x33, &r);
                    if (r.w.bx == 0) continue;
                    printf("%s %u %u %d %d\n", function == 5 ? "press" : "release", button, r.w.bx, r.w.cx, r.w.dx);
                    fflush(stdout);
                }
            }
        }
        return 0;
    }
    if (strcmp(scenario, "scancodes") == 0) {
        qv_machine_set_vector(0x09, scancode_handler);
        say("ready");
        unsigned printed = 0;
        while (input_line() == 0) {
            qv_machine_wait_retrace();
            for (; printed != scancodes_read; ++printed) {
                printf("code %02X\n", scancodes[printed % 256]);
                fflush(stdout);
            }
        }
        return 0;
    }
    if (strcmp(scenario, "idle") == 0) {
        say("ready");
        for (;;) qv_machine_wait_retrace();
    }
    return 2;
}
