/* Every entry point in one sequence, the C side of calls.pas: each result
 * on a line of its own, the picture to the PNG file named by argv[1]. The
 * two programs' lines and pictures must be equal. */
#include <stdio.h>
#include <string.h>

#include "quorvan/machine.h"

/* Runs the library through one fixed order of calls, because later ones use what earlier ones set:
   the mode and selector before drawing, the palette before colour matching, the font before text.
   The static buffers hold the font, sprite, colour and pixel data handed in, and g_image receives
   a block read back from the screen. Results are printed as they come, and the picture is saved
   last so that it shows the drawing done before it. */
static uint8_t g_font[240 + 224 * 16];
static uint8_t g_sprite[4 + 6 * 5];
/* 4 header bytes, then 16 x 12 pixels: GETIMAGE takes 95..110 and 35..46, both ends included. */
static uint8_t g_image[4 + 16 * 12];
static uint8_t g_colors[768];
static uint8_t g_pixels[64];

int main(int argc, char **argv) {
    if (argc < 2) return 2;
    printf("WEP %d\n", WEP(0));
    printf("exports %d\n", qv_export_count());
    printf("GETVBEVER %d\n", GETVBEVER());
    SETVESAMODE(0x4150);
    printf("GETMODE %d\n", GETMODE());
    QV_MODE_INFO *info = GETMODEINFO(0x150);
    printf("mode %d %d %d\n", info->x_resolution, info->y_resolution, info->bytes_per_scan_line);
    SETPARAMS(320, 200);
    SETVIRTUAL(320, 240, 20);
    GETMODEINFO(0x150);
    printf("CREATEVSEG %d\n", CREATEVSEG() != 0);
    uint16_t selector = GETVSEG();
    SETVSEG(selector);
    /* Prints whether the two agree, not the selector itself, so the line does not hang on its
       number. */
    printf("GETVSEG %d\n", GETVSEG() == selector);
    SCROLLTO(0, 20);
    STATUSLINE(1);
    /* The modulo keeps components in the DAC's range of 0..63. */
    for (int i = 0; i < 768; ++i) g_colors[i] = (uint8_t)((i * 7) % 64);
    SETPALETTE(g_colors, 1);
    SETRGBREG(9, 63, 0, 0, 1);
    QV_PALETTE_ENTRY *palette = GETPALETTE();
    printf("GETPALETTE %d %d %d\n", palette[9].red, palette[10].green, palette[200].blue);
    /* Byte 30 is entry 10; the count is the last index, so 15 stands for 16 colours. */
    SETUSERPAL(g_colors + 30, 15);
    CALCPAL();
    QV_MAIN_ADDR_TABLE table;
    GETMAINADDR(&table);
    printf("GETMAINADDR %d %d\n", table.palette == palette, table.user_map[3]);
    CALCRGBPAL(4);
    SETFON(3);
    SETCOL(1);
    CLEAR();
    SETCOL(9);
    PUTP(5, 25);
    HLINE(10, 200, 30);
    VLINE(12, 25, 120);
    RECT(20, 40, 90, 80);
    BAR(100, 40, 160, 90);
    USERCOL(4);
    BAR(170, 40, 190, 60);
    RGBCOL(63, 0, 0);
    BAR(200, 40, 220, 60);
    ADJUSTBAR(100, 40, 130, 60);
    for (int i = 0; i < 64; ++i) g_pixels[i] = (uint8_t)i;
    ADJUST(g_pixels, 64);
    printf("ADJUST %d %d\n", g_pixels[5], g_pixels[63]);
    GETIMAGE(95, 35, 110, 46, g_image);
    printf("GETIMAGE %d %d %d\n", ((QV_IMAGE_HEADER *)g_image)->width, ((QV_IMAGE_HEADER *)g_image)->height, g_image[4 + 20]);
    PUTIMAGE(230, 100, g_image);
    ((QV_IMAGE_HEADER *)g_sprite)->width = 6;
    ((QV_IMAGE_HEADER *)g_sprite)->height = 5;
    for (int i = 0; i < 30; ++i) g_sprite[4 + i] = (uint8_t)(i % 3 == 0 ? 0 : 40 + i);
    SETCLIP(0, 0, 318, 238);
    /* Six wide at 315, the sprite reaches x 320 and so crosses the clip edge at 318. */
    PUTSPR(315, 100, g_sprite);
    PUTSPR(40, 150, g_sprite);
    /* The name is a length byte, 4, then its characters with no closing zero. */
    g_font[0] = 4;
    memcpy(g_font + 1, "Test", 4);
    g_font[12] = 8; g_font[13] = 8; g_font[15] = 16;
    for (int i = 0; i < 224; ++i) g_font[16 + i] = (uint8_t)(4 + i % 5);
    for (int i = 0; i < 224 * 16; ++i) g_font[240 + i] = (uint8_t)((i * 37) % 256);
    REGISTERFONT(g_font);
    SETFONT(1);
    printf("GETFONTNUM %d %d\n", GETFONTNUM(QV_STR("Test")), GETFONTNUM(QV_STR("None")));
    SETFCOL(15, 14, 13);
    SETFONTMODE(2);
    WRTSTR(10, 160, QV_STR("Hello, Pascal!"));
    WRTSTR2(10, 175, QV_STR("One colour"));
    printf("GETSTRLEN %d\n", GETSTRLEN(QV_STR("Hello, Pascal!")));
    SETCURSOR(1, 2, g_sprite);
    SETCURSWIN(0, 20, 300, 230);
    SHOWCURS();
    MOVECURS(250, 200);
    OFSCURS(-7, 9);
    printf("cursor %d %d\n", GETCURSX(), GETCURSY());
    HIDECURS();
    CHANGECURS(0, 0, g_sprite);
    SHOWCURS();
    printf("save %d\n", qv_machine_save_png(argv[1]));
    return 0;
}
