/* A scripted run to record: a bar moves over 320 x 200, then one colour of
 * the palette brightens, one retrace a frame, and the program returns to
 * the text screen. Each frame (and the mode set and the palette before
 * them) is one library call, a whole-screen PUTIMAGE or a SETPALETTE, so
 * that no retrace can show half a frame however the host holds the program
 * up: the pictures recorded are the same in every run; only their times
 * follow the real-time clock. With "key" it first waits on the text screen,
 * a retrace at a time, until a key comes (the browser test starts the
 * page's recording there, so that the recording covers the run as
 * QUORVAN_RECORD does natively).
 *
 *   recorded_run [key] */
#include <stdio.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

int main(int argc, char **argv) {
    if (argc > 1 && strcmp(argv[1], "key") == 0) {
        printf("waiting for a key\n");
        fflush(stdout);
        while (qv_machine_keyboard_empty()) qv_machine_wait_retrace();
        QV_REGS r;
        memset(&r, 0, sizeof r);
        qv_machine_int86(0x16, &r);
    }
    GETVBEVER();
    SETVESAMODE(0x4000 | 0x150);
    QV_MODE_INFO *info = GETMODEINFO(0x150);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    CREATEVSEG();
    /* The cleared screen of the new mode is recorded once, whether or not a
     * retrace came during the set-up; so is the new palette. */
    qv_machine_wait_retrace();
    static QV_PALETTE_ENTRY colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = (uint8_t)(i & 63);
        colours[i].green = (uint8_t)((i * 3) & 63);
        colours[i].blue = (uint8_t)((i * 7) & 63);
    }
    SETPALETTE(colours, 0);
    qv_machine_wait_retrace();
    static uint8_t screen[4 + 320 * 200] = {320 & 255, 320 >> 8, 200, 0};
    for (int frame = 0; frame < 90; ++frame) {
        if (frame < 60) {
            uint8_t *pixels = screen + 4;
            memset(pixels, 1, 320 * 200);
            for (int y = 60; y <= 140; ++y) memset(pixels + y * 320 + frame * 3, 2 + frame % 50, 21);
            PUTIMAGE(0, 0, screen);
        } else {
            /* The last frames only the palette changes. */
            colours[2 + 59 % 50].red = (uint8_t)(frame - 60);
            SETPALETTE(colours, 0);
        }
        qv_machine_wait_retrace();
    }
    SETMODE(3);
    printf("done\n");
    return 0;
}
