/* Client programs for the capture tests, in C so that the probe (a real
 * child process with the settings in its environment) and the tests (which
 * run the same calls in their own process for the expected pictures) share
 * them. Each scenario draws a little animation and ends its own way. */
#ifndef QUORVAN_CAPTURE_SCENARIOS_H
#define QUORVAN_CAPTURE_SCENARIOS_H

#include <stdint.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

/* A length-prefixed string. */
static inline void capture_string(uint8_t out[256], const char *text) {
    size_t n = strlen(text);
    if (n > 255) n = 255;
    out[0] = (uint8_t)n;
    memcpy(out + 1, text, n);
}

/* Mode 101h with bars in sixteen colours that then cycle for `frames`
 * retraces. */
static inline void capture_scene(int frames) {
    int i, step;
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
    SETCOL(1);
    CLEAR();
    for (i = 0; i < 16; ++i) {
        SETCOL((uint8_t)(32 + i));
        BAR((int16_t)(20 + i * 38), 100, (int16_t)(50 + i * 38), 380);
    }
    for (step = 0; step < frames; ++step) {
        for (i = 0; i < 16; ++i) {
            int k = (i + step) & 15;
            SETRGBREG((uint8_t)(32 + i), (uint8_t)(k * 4), (uint8_t)(63 - k * 4), (uint8_t)(k * 2), 0);
        }
        qv_machine_wait_retrace();
    }
}

/* A font block without glyphs, for the font table. */
static inline const uint8_t *capture_empty_font(void) {
    static uint8_t font[240];
    font[0] = 5;
    memcpy(font + 1, "Empty", 5);
    font[12] = 8;  /* cell width */
    font[13] = 16; /* cell height */
    return font;
}

/* Runs scenario `name`; `argument` is a file some of them use. Returns 1
 * when the scenario ended by returning, 0 for an unknown name (the others
 * end the program inside the library). */
static inline int capture_run(const char *name, const char *argument) {
    uint8_t file[256];
    int i;
    if (strcmp(name, "text-end") == 0) { /* a normal end back in text mode */
        capture_scene(8);
        SETMODE(3);
        return 1;
    }
    if (strcmp(name, "graphics-end") == 0) { /* a normal end in graphics */
        capture_scene(8);
        return 1;
    }
    if (strcmp(name, "font-missing") == 0) {
        capture_scene(8);
        capture_string(file, argument);
        LOADFONT(file, 0);
        return 1;
    }
    if (strcmp(name, "too-many-fonts") == 0) {
        capture_scene(8);
        for (i = 0; i < 11; ++i) REGISTERFONT(capture_empty_font());
        return 1;
    }
    if (strcmp(name, "no-vbe") == 0) { /* run with QUORVAN_VBE=none */
        GETVBEVER();
        return 1;
    }
    if (strcmp(name, "heap") == 0) { /* a font too large for the heap limit */
        capture_scene(8);
        capture_string(file, argument);
        LOADFONT(file, 0);
        return 1;
    }
    if (strcmp(name, "ctrl-break") == 0) {
        capture_scene(8);
        qv_machine_press_ctrl_break();
        capture_string(file, argument);
        LOADFONT(file, 0); /* its message is console output, where the break acts */
        return 1;
    }
    return 0;
}

#endif
