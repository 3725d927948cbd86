/* A scripted run to record: a bar moves over 320 x 200 while one colour of
 * the palette brightens, one retrace a frame, then the program returns to
 * the text screen. With "key" it first waits on the text screen, a retrace
 * at a time, until a key comes (the browser test starts the page's
 * recording there, so that the recording covers the run as QUORVAN_RECORD
 * does natively).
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
    static QV_PALETTE_ENTRY colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].red = (uint8_t)(i & 63);
        colours[i].green = (uint8_t)((i * 3) & 63);
        colours[i].blue = (uint8_t)((i * 7) & 63);
    }
    SETPALETTE(colours, 0);
    for (int frame = 0; frame < 90; ++frame) {
        SETCOL(1);
        BAR(0, 0, 319, 199);
        SETCOL((uint8_t)(2 + frame % 50));
        BAR((int16_t)(frame * 3), 60, (int16_t)(frame * 3 + 20), 140);
        if (frame >= 60) {
            /* The last half second only the palette changes. */
            colours[200].red = (uint8_t)(frame - 60);
            SETPALETTE(colours, 0);
        }
        qv_machine_wait_retrace();
    }
    SETMODE(3);
    printf("done\n");
    return 0;
}
