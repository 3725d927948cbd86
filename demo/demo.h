/* quorvan-demo: a tour of the library in scenes, each a picture worth
 * looking at. The demo is a plain client of the public headers; everything
 * it shows is drawn by the library's entry points. */
#ifndef QUORVAN_DEMO_H
#define QUORVAN_DEMO_H

#include <stdint.h>

#include "quorvan.h"
#include "quorvan/machine.h"

/* Font slots of the library's font table. A converted font that is missing
 * (its Debian package absent at build time) stands in as Quorvan Sans. */
typedef struct DemoFonts {
    uint8_t sans;     /* Quorvan Sans 8 x 16, the project's own proportional font */
    uint8_t terminus; /* Terminus Bold 16, converted from a bitmap console font */
    uint8_t dejavu;   /* DejaVu Sans 16, converted anti-aliased */
    uint8_t serif;    /* DejaVu Serif 24, converted anti-aliased */
} DemoFonts;

typedef struct Demo {
    int live;                /* shown in a window: real-time pacing, mouse and keys */
    int mouse;               /* a mouse driver answers interrupt 33h */
    int mouseX, mouseY;      /* mouse position in screen pixels, when live */
    unsigned mouseButtons;   /* bit 0 left, bit 1 right */
    int next;                /* a key asked for the next scene */
    int quit;                /* Esc was pressed */
    int frame;               /* frames since the scene began */
    int16_t width, height;   /* of the mode set last */
    QV_MAIN_ADDR_TABLE tables;
    DemoFonts fonts;
} Demo;

/* ---- support ---------------------------------------------------------- */

/* Sets a VBE mode with the linear frame buffer and the drawing geometry:
 * SETVESAMODE, GETMODEINFO, SETPARAMS, CREATEVSEG. 0 when the mode cannot
 * be set. */
int demo_set_mode(Demo *demo, uint16_t mode);
/* Ends one frame: waits for the next vertical retrace (headless that costs
 * no real time) and, when live, reads the mouse and the keys. Returns 1 while
 * the scene should go on for `frames` frames in all. */
int demo_frame(Demo *demo, int frames);

/* The palette entry nearest (r, g, b), through the colour cube of the last
 * CALCRGBPAL. */
uint8_t demo_nearest(const Demo *demo, int r, int g, int b);
/* Sets the palette, rebuilds the colour cube and refreshes demo->tables. */
void demo_use_palette(Demo *demo, const QV_PALETTE_ENTRY palette[256]);

/* Text from C strings (cut to 255 characters). */
void demo_text(int16_t x, int16_t y, const char *text);   /* WRTSTR */
void demo_text1(int16_t x, int16_t y, const char *text);  /* WRTSTR2 */
int16_t demo_text_width(const char *text);                 /* GETSTRLEN */
/* Ink and the two blends of anti-aliased fonts between `ink` and `ground`. */
void demo_text_colours(const Demo *demo, const uint8_t ink[3], const uint8_t ground[3]);
/* The scene's title band at the top of the screen. */
void demo_title(const Demo *demo, const char *title, const char *subtitle);

/* A line of pixels from (x0, y0) to (x1, y1) with PUTP (the library draws
 * horizontal and vertical lines only). */
void demo_line(int x0, int y0, int x1, int y1);

/* A small random generator, the same numbers on every run. */
uint32_t demo_random(uint32_t *state);
/* sin(angle / 256 * 2 pi) * 1024 for angle 0..255, from a table. */
int demo_sin(int angle);

/* ---- palettes ----------------------------------------------------------- */

/* 0-15 the text colours, 16-231 a 6 x 6 x 6 colour cube, 232-255 greys. */
void demo_standard_palette(QV_PALETTE_ENTRY palette[256]);
/* Index of cube colour (r, g, b), each 0..5, in the standard palette. */
uint8_t demo_cube(int r, int g, int b);
/* Index of grey g (0..23) in the standard palette. */
uint8_t demo_grey(int g);
/* `count` entries from `first`, evenly from `from` to `to`. */
void demo_ramp(QV_PALETTE_ENTRY palette[256], int first, int count, const uint8_t from[3], const uint8_t to[3]);
/* The shades a ball of `colour` is drawn with: dark, the colour, a highlight. */
enum { DEMO_BALL_SHADES = 19 };
void demo_ball_ramp(QV_PALETTE_ENTRY palette[256], int first, const uint8_t colour[3]);
/* The sixteen text colours of the standard palette. */
enum {
    DEMO_BLACK, DEMO_BLUE, DEMO_GREEN, DEMO_CYAN, DEMO_RED, DEMO_MAGENTA, DEMO_BROWN, DEMO_LIGHT_GREY,
    DEMO_DARK_GREY, DEMO_LIGHT_BLUE, DEMO_LIGHT_GREEN, DEMO_LIGHT_CYAN, DEMO_LIGHT_RED, DEMO_LIGHT_MAGENTA,
    DEMO_YELLOW, DEMO_WHITE
};

/* ---- sprites ------------------------------------------------------------ */

/* A shaded ball of `size` x `size` (at most 64), transparent outside its
 * circle, coloured through the colour cube. */
void demo_ball(const Demo *demo, uint8_t *sprite, int size, int red, int green, int blue);
/* The arrow pointer (11 x 16) and an I-beam (7 x 16). */
void demo_arrow(uint8_t *sprite, uint8_t outline, uint8_t fill);
void demo_ibeam(uint8_t *sprite, uint8_t outline, uint8_t fill);
/* Bytes a sprite of w x h takes. */
#define DEMO_SPRITE_BYTES(w, h) (4 + (w) * (h))

/* ---- scenes ------------------------------------------------------------- */

typedef struct DemoScene {
    const char *name;      /* file name part of its picture */
    const char *what;      /* the progress line */
    void (*run)(Demo *demo);
} DemoScene;

void scene_primitives(Demo *demo);
void scene_sprites(Demo *demo);
void scene_palette(Demo *demo);
void scene_cycling(Demo *demo);
void scene_gradients(Demo *demo);
void scene_text(Demo *demo);
void scene_cursor(Demo *demo);
void scene_panning(Demo *demo);
void scene_modex(Demo *demo);
void scene_planar(Demo *demo);

#endif
