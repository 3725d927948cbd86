/* Scene: text. Four fonts, the two converted ones from Debian's archive;
 * three-colour text with anti-aliased edges and one-colour text; a line
 * running through clip columns; the character gap; strings measured to
 * centre and right-align them. */
#include <string.h>

#include "demo.h"

/* Sets up a 256-colour screen once, then redraws the moving parts every frame until demo_frame
   ends the loop. Each pass extends the typed lines, clears and redraws the box with the running
   text, and at frame 60 adds the gap and alignment samples below it. The page itself is never
   cleared again, so whatever is drawn outside the box stays. Font, colours, gap and clip are
   shared drawing state, so each part sets what it needs and puts back what later parts rely on. */
enum { kFrames = 180 };
/* Both columns are inclusive. The caption in scene_text spells out 120 and 519, so it has to
   change with them. */
static const int16_t kClipLeft = 120, kClipRight = 519;

typedef struct Line {
    int16_t y;
    const uint8_t *font;
    uint8_t ink[3];
    int oneColour;
    const char *text;
} Line;

/* The first `count` characters of `text`. */
static void typed(int16_t x, int16_t y, const char *text, int count, int oneColour) {
    /* Holds at most 255 characters and the terminator, so no text may be longer. */
    char part[256];
    int n = (int)strlen(text);
    /* A negative count means the line has not started yet and gives an empty string. */
    if (count < n) n = count < 0 ? 0 : count;
    memcpy(part, text, (size_t)n);
    part[n] = '\0';
    if (oneColour) demo_text1(x, y, part);
    else demo_text(x, y, part);
}

/* The gap between characters, and measured strings. */
static void gapsAndMeasures(Demo *demo, const uint8_t ground[3]) {
    SETFONT(demo->fonts.sans);
    SETFCOL(DEMO_LIGHT_CYAN, DEMO_LIGHT_CYAN, DEMO_LIGHT_CYAN);
    static const uint8_t gaps[3] = {0, 1, 4};
    static const char *const labels[3] = {"SETFONTMODE(0): no gap", "SETFONTMODE(1): the default", "SETFONTMODE(4)"};
    for (int i = 0; i < 3; ++i) {
        SETFONTMODE(gaps[i]);
        demo_text(14, (int16_t)(314 + i * 22), labels[i]);
    }
    /* The typed lines of the next frame rely on this gap. */
    SETFONTMODE(1);
    /* Set before measuring, since a width holds only for the font in use. */
    SETFONT(demo->fonts.dejavu);
    static const uint8_t white[3] = {63, 63, 63};
    demo_text_colours(demo, white, ground);
    const char *centred = "centred by GETSTRLEN", *right = "and right-aligned";
    /* On a 640-pixel screen a 200-pixel string starts at (640 - 200) / 2 = 220. */
    demo_text((int16_t)((demo->width - demo_text_width(centred)) / 2), 400, centred);
    demo_text((int16_t)(demo->width - 14 - demo_text_width(right)), 430, right);
}

void scene_text(Demo *demo) {
    QV_PALETTE_ENTRY palette[256];
    demo_set_mode(demo, 0x101);
    demo_standard_palette(palette);
    demo_use_palette(demo, palette);
    static const uint8_t ground[3] = {13, 13, 13};
    SETCOL(demo_nearest(demo, ground[0], ground[1], ground[2]));
    CLEAR();
    demo_title(demo, "Text", "WRTSTR in three colours, WRTSTR2 in one, clipped at the sides");

    const Line lines[] = {
        {62, &demo->fonts.sans, {63, 63, 63}, 0, "Quorvan Sans, the project's own font: proportional, 8 x 16"},
        {84, &demo->fonts.terminus, {40, 63, 40}, 0,
         "Terminus 16, a console font: {[(0123456789)]} \x8E\x99\x9A \x84\x94\x81 \xE1 \xB0\xB1\xB2"},
        {110, &demo->fonts.dejavu, {63, 63, 63}, 0, "DejaVu Sans 16 in three colours: the ink and two blends"},
        {132, &demo->fonts.dejavu, {63, 63, 63}, 1, "DejaVu Sans 16 in one colour (WRTSTR2): the ink alone"},
        {160, &demo->fonts.serif, {63, 58, 40}, 0, "DejaVu Serif 24: fifty jumps, Wolf & Mimes"},
    };
    const int lineCount = (int)(sizeof lines / sizeof lines[0]);
    const char *marquee = "Text clips at the left and right edges of the clip rectangle, never at its top or bottom.";
    static const uint8_t boxGround[3] = {4, 8, 20};

    do {
        /* The lines type themselves out, two characters a frame. */
        for (int i = 0; i < lineCount; ++i) {
            SETFONT(*lines[i].font);
            demo_text_colours(demo, lines[i].ink, ground);
            /* Each line starts four frames after the one above: at frame 10 the counts are 20, 12,
               4, -4 and -12. */
            typed(14, lines[i].y, lines[i].text, demo->frame * 2 - i * 8, lines[i].oneColour);
        }

        /* The marquee: the box cleared, the line drawn further left. */
        SETPARAMS(demo->width, demo->height);
        SETCOL(demo_nearest(demo, boxGround[0], boxGround[1], boxGround[2]));
        BAR(14, 230, 625, 292);
        SETCOL(DEMO_LIGHT_RED);
        /* The two rules stand at columns 119 and 520, just outside the clip, so the text never
           overwrites them. */
        VLINE((int16_t)(kClipLeft - 1), 226, 296);
        VLINE((int16_t)(kClipRight + 1), 226, 296);
        SETFONT(demo->fonts.sans);
        SETFCOL(DEMO_LIGHT_RED, DEMO_LIGHT_RED, DEMO_LIGHT_RED);
        demo_text(14, 206, "SETCLIP(120, 0, 519, 480): WRTSTR writes columns 120 to 519");
        SETCLIP(kClipLeft, 0, kClipRight, demo->height);
        SETFONT(demo->fonts.serif);
        static const uint8_t gold[3] = {63, 56, 16};
        demo_text_colours(demo, gold, boxGround);
        /* Starts at column 400, reaches 0 at frame 100 and is negative after that. */
        demo_text((int16_t)(400 - demo->frame * 4), 246, marquee);
        /* Undoes the narrow clip, which would cut the lines starting at column 14. */
        SETPARAMS(demo->width, demo->height);
        if (demo->frame == 60) gapsAndMeasures(demo, ground);
    } while (demo_frame(demo, kFrames));
}
