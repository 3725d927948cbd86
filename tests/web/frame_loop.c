/* Frames in a loop at 640 x 480: a bar moves across the screen for N
 * retraces. With "wait" the program paces itself with
 * qv_machine_wait_retrace(); with "busy" it never waits: it spins on the
 * retrace count and draws when it changed, as a program that polls would. The browser test counts
 * the frames the page presented and how long each took. It saves the last
 * picture (argument 3).
 *
 *   frame_loop wait|busy FRAMES PICTURE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

int main(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "wait") != 0 && strcmp(argv[1], "busy") != 0)) {
        fprintf(stderr, "usage: frame_loop wait|busy FRAMES PICTURE\n");
        return 2;
    }
    int waits = strcmp(argv[1], "wait") == 0;
    int frames = atoi(argv[2]);
    GETVBEVER();
    SETVESAMODE(0x4101);
    QV_MODE_INFO *info = GETMODEINFO(0x101);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    CREATEVSEG();
    uint64_t start = qv_machine_retrace_count();
    uint64_t seen = start;
    long drawn = 0;
    for (int frame = 0; frame < frames;) {
        if (!waits) {
            uint64_t now = qv_machine_retrace_count();
            if (now == seen) continue;
            frame += (int)(now - seen);
            seen = now;
        }
        int16_t x = (int16_t)(frame * 8 % 640);
        SETCOL((uint8_t)(16 + frame % 200));
        BAR(0, 0, 639, 479);
        SETCOL(15);
        BAR(x, 100, (int16_t)(x + 31), 379);
        ++drawn;
        if (waits) {
            qv_machine_wait_retrace();
            ++frame;
        }
    }
    printf("%s: %d retraces, %ld frames drawn\n", argv[1], (int)(qv_machine_retrace_count() - start), drawn);
    qv_machine_save_png(argv[3]);
    SETMODE(3);
    return 0;
}
