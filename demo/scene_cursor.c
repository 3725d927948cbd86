/* Scene: the software cursor. It moves over a dialog, along a path when
 * headless and with the mouse when live; over the text field it turns into
 * an I-beam (CHANGECURS), a button under it lights up. Whatever is drawn
 * where the cursor is gets drawn with the cursor hidden. */
#include <string.h>

#include "demo.h"

/* Runs an animated dialog to show the software cursor changing shape and lighting buttons. Set-up
   loads mode and palette, draws the dialog, then installs and shows the cursor. Each pass of the
   loop takes a position from the mouse or the script, moves the cursor, tests it against the field
   and buttons, and redraws just what changed. The dialog and the script use fixed pixel
   coordinates, so they must be changed together. */
enum { kFrames = 180 };

typedef struct Box {
    int16_t x1, y1, x2, y2;
} Box;

static const Box kField = {110, 160, 530, 188};
static const Box kButtons[3] = {{250, 356, 340, 386}, {350, 356, 440, 386}, {450, 356, 540, 386}};
static const char *const kLabels[3] = {"OK", "Cancel", "Help"};

/* Both edges count as inside, matching the inclusive corners passed to BAR. */
static int inside(const Box *b, int x, int y) { return x >= b->x1 && x <= b->x2 && y >= b->y1 && y <= b->y2; }

/* Repaints the whole button, so switching the light off needs no saved background. Once the cursor
   is shown, the caller must hide it around this call. */
static void button(const Demo *demo, int i, int lit) {
    const Box *b = &kButtons[i];
    SETCOL(lit ? demo_cube(2, 4, 5) : demo_grey(15));
    BAR(b->x1, b->y1, b->x2, b->y2);
    SETCOL(lit ? DEMO_WHITE : demo_grey(20));
    HLINE(b->x1, b->x2, b->y1);
    VLINE(b->x1, b->y1, b->y2);
    SETCOL(demo_grey(6));
    HLINE(b->x1, b->x2, b->y2);
    VLINE(b->x2, b->y1, b->y2);
    /* The font has to be selected before demo_text_width, or the label would be centred by another
       font's width. */
    SETFONT(demo->fonts.dejavu);
    static const uint8_t ink[3] = {0, 0, 0};
    /* Background for mixing the letters' edge shades. The lit values 25, 50, 63 are the palette
       entry of demo_cube(2, 4, 5); change them along with the fill above. */
    const uint8_t ground[3] = {lit ? 25 : 42, lit ? 50 : 42, lit ? 63 : 42};
    demo_text_colours(demo, ink, ground);
    int16_t w = demo_text_width(kLabels[i]);
    demo_text((int16_t)((b->x1 + b->x2 - w) / 2), (int16_t)(b->y1 + 6), kLabels[i]);
}

static void dialog(const Demo *demo) {
    /* The same rectangle as the face, shifted 8 pixels right and down; it goes first so that the
       face covers all but two strips. */
    SETCOL(demo_grey(4));
    BAR(68, 98, 587, 428); /* shadow */
    SETCOL(demo_grey(17));
    BAR(60, 90, 579, 420);
    SETCOL(demo_cube(0, 1, 3));
    BAR(60, 90, 579, 116);
    SETFONT(demo->fonts.dejavu);
    static const uint8_t white[3] = {63, 63, 63}, bar[3] = {0, 12, 37}, black[3] = {0, 0, 0}, face[3] = {45, 45, 45};
    demo_text_colours(demo, white, bar);
    demo_text(70, 94, "Display settings");
    demo_text_colours(demo, black, face);
    demo_text(110, 136, "Name of the screen:");
    SETCOL(DEMO_WHITE);
    BAR(kField.x1, kField.y1, kField.x2, kField.y2);
    SETCOL(demo_grey(8));
    RECT(kField.x1, kField.y1, kField.x2, kField.y2);
    static const char *const options[3] = {"640 x 480, 256 colours", "800 x 600, 256 colours", "1024 x 768, 256 colours"};
    for (int i = 0; i < 3; ++i) {
        int16_t y = (int16_t)(214 + i * 36);
        SETCOL(DEMO_WHITE);
        BAR(110, y, 126, (int16_t)(y + 16));
        SETCOL(demo_grey(8));
        RECT(110, y, 126, (int16_t)(y + 16));
        if (i == 1) {
            SETCOL(demo_cube(0, 1, 4));
            BAR(114, (int16_t)(y + 4), 122, (int16_t)(y + 12));
        }
        demo_text(140, y, options[i]);
    }
    for (int i = 0; i < 3; ++i) button(demo, i, 0);
}

/* The headless path: through the text field, to Help, then to OK. */
static void scripted(int frame, int *x, int *y) {
    /* Each row is frame, x, y. Frames must strictly increase, since their difference is a divisor,
       and the last must not be below the highest frame asked for, or the search runs off the
       table. */
    static const int points[][3] = {{0, 600, 450}, {45, 200, 174}, {95, 210, 176}, {130, 500, 372}, {160, 318, 378}, {kFrames, 318, 378}};
    int k = 0;
    while (points[k + 1][0] < frame) ++k;
    const int *a = points[k], *b = points[k + 1];
    /* Linear interpolation between two rows: frame 70 lies 25 of 50 frames past the row for 45,
       giving x = 205 and y = 175, inside the text field. */
    int t = frame - a[0], span = b[0] - a[0];
    *x = a[1] + (b[1] - a[1]) * t / span;
    *y = a[2] + (b[2] - a[2]) * t / span;
}

void scene_cursor(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    demo_set_mode(demo, 0x101);
    demo_standard_palette(palette);
    /* Has to precede the drawing of text and title, whose colours are looked up in the table this
       call refreshes. */
    demo_use_palette(demo, palette);
    SETCOL(demo_cube(0, 2, 2));
    CLEAR();
    demo_title(demo, "Cursor", "a sprite over a saved background, moved by the program");
    dialog(demo);

    static uint8_t arrow[DEMO_SPRITE_BYTES(11, 16)], beam[DEMO_SPRITE_BYTES(7, 16)];
    /* Sprite value 0 is transparent: black is the cube's black, entry 16. */
    const uint8_t black = demo_cube(0, 0, 0);
    demo_arrow(arrow, black, DEMO_WHITE);
    demo_ibeam(beam, DEMO_WHITE, black);
    SETCURSOR(0, 0, arrow);
    /* The title band and its rule take up rows 0 to 52, so the cursor's window starts at 53. */
    SETCURSWIN(0, 53, (int16_t)(demo->width - 1), (int16_t)(demo->height - 1));
    int x, y;
    /* Places the cursor at the path's start before it is first shown. */
    scripted(0, &x, &y);
    MOVECURS((int16_t)x, (int16_t)y);
    SHOWCURS();

    int lit = -1, beamShown = 0, typedChars = 0;
    const char *name = "Quorvan monitor";
    do {
        if (demo->live && demo->mouse) {
            x = demo->mouseX;
            y = demo->mouseY;
        } else {
            scripted(demo->frame, &x, &y);
        }
        MOVECURS((int16_t)x, (int16_t)y);
        /* The hit tests use the position the library reports, not the one requested. */
        x = GETCURSX();
        y = GETCURSY();

        int overField = inside(&kField, x, y);
        /* Acts just on entering or leaving the field, so the shape is not set again every frame. */
        if (overField != beamShown) {
            /* The I-beam's hot spot is its middle. */
            if (overField) CHANGECURS(3, 8, beam);
            else CHANGECURS(0, 0, arrow);
            beamShown = overField;
        }
        int over = -1;
        for (int i = 0; i < 3; ++i)
            if (inside(&kButtons[i], x, y)) over = i;
        /* -1 stands for no button, so moving from Cancel to empty dialog repaints Cancel unlit and
           lights nothing. Moving straight between buttons repaints both under one hide and show. */
        if (over != lit) {
            HIDECURS();
            if (lit >= 0) button(demo, lit, 0);
            if (over >= 0) button(demo, over, 1);
            SHOWCURS();
            lit = over;
        }
        /* Typing into the field while the cursor rests there. */
        if (!demo->live && demo->frame >= 50 && demo->frame < 95 && typedChars < (int)strlen(name) && demo->frame % 3 == 0) {
            /* Multiples of 3 from 51 to 93 give 15 steps, exactly the length of name. A longer
               name would be cut off by the frame limit, and part has room for 31 characters. */
            ++typedChars;
            char part[32];
            memcpy(part, name, (size_t)typedChars);
            part[typedChars] = '\0';
            HIDECURS();
            SETFONT(demo->fonts.dejavu);
            static const uint8_t black[3] = {0, 0, 0}, white[3] = {63, 63, 63};
            demo_text_colours(demo, black, white);
            /* Draws the whole prefix again from the same origin, so earlier letters land on
               themselves and no letter position has to be kept. */
            demo_text((int16_t)(kField.x1 + 6), (int16_t)(kField.y1 + 5), part);
            SHOWCURS();
        }
    } while (demo_frame(demo, kFrames));
}
