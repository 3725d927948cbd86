/* A program whose font is missing: it sets a graphics mode, draws, and asks
 * LOADFONT for a file that is not there, which ends it with the library's
 * fatal message on the text screen. At its end it saves the monitor picture
 * (argument 1), natively and in the page alike, for the browser test. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static const char *g_picture = "missing-font.png";

static void savePicture(void) { qv_machine_save_png(g_picture); }

int main(int argc, char **argv) {
    if (argc > 1) g_picture = argv[1];
    atexit(savePicture);
    GETVBEVER();
    SETVESAMODE(0x4101);
    QV_MODE_INFO *info = GETMODEINFO(0x101);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    CREATEVSEG();
    SETCOL(4);
    BAR(0, 0, 639, 479);
    static const uint8_t name[] = "\x0fno-such-font.qvf";
    LOADFONT(name, 0);
    printf("LOADFONT returned, which it must not\n");
    return 0;
}
