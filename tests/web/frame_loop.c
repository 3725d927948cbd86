/* Frames in a loop at 640 x 480: a bar moves across the screen for N
 * retraces. With "wait" the program paces itself with
 * qv_machine_wait_retrace(); with "poll" it polls port 3DAh for the start of
 * the retrace, as DOS programs do; with "busy" it never waits: it spins on the
 * retrace count and draws when it changed. The browser test counts
 * the frames the page presented and how long each took. It saves the last
 * picture (argument 3) and prints the retraces the loop took and its
 * processor time.
 *
 *   frame_loop wait|poll|busy FRAMES PICTURE */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "quorvan.h"
#include "quorvan/machine.h"

int main(int argc, char **argv) {
    if (argc != 4 || (strcmp(argv[1], "wait") != 0 && strcmp(argv[1], "poll") != 0 && strcmp(argv[1], "busy") != 0)) {
        fprintf(stderr, "usage: frame_loop wait|poll|busy FRAMES PICTURE\n");
        return 2;
    }
    int polls = strcmp(argv[1], "poll") == 0;
    int waits = strcmp(argv[1], "wait") == 0 || polls;
    int frames = atoi(argv[2]);
    GETVBEVER();
    SETVESAMODE(0x4101);
    QV_MODE_INFO *info = GETMODEINFO(0x101);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    CREATEVSEG();
    uint64_t start = qv_machine_retrace_count();
    clock_t began = clock();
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
        if (polls) {
            while (!(qv_machine_inp(0x3DA) & 8)) {}
            ++frame;
        } else if (waits) {
            qv_machine_wait_retrace();
            ++frame;
        }
    }
    double cpu = (double)(clock() - began) / CLOCKS_PER_SEC;
    printf("%s: %d retraces, %ld frames drawn, %.2f s of processor time\n", argv[1],
           (int)(qv_machine_retrace_count() - start), drawn, cpu);
    qv_machine_save_png(argv[3]);
    SETMODE(3);
    return 0;
}
