/* Keys and the mouse as a DOS program reads them: interrupt 33h moves the
 * cursor and counts the presses and releases of each button, interrupt 16h
 * gives the keys, each reported on standard output ("cursor X Y", "press B N
 * X Y" and "release B N X Y" for N counted since the last report of button B
 * at 0 left, 1 right, 2 middle, the last at X, Y; "key SSCC"). Esc ends it,
 * saving the picture (argument 1).
 * Without the interrupts (a build that does not serve them) it says so and
 * ends with exit code 3. */
#include <stdio.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static const uint8_t kArrow[4 + 4 * 4] = {4, 0, 4, 0, 15, 15, 15, 15, 15, 15, 0, 0, 15, 0, 15, 0, 15, 0, 0, 15};

static int mouse(uint16_t function, uint16_t cx, uint16_t dx, QV_REGS *out) {
    QV_REGS r;
    memset(&r, 0, sizeof r);
    r.w.ax = function;
    r.w.cx = cx;
    r.w.dx = dx;
    int served = qv_machine_int86(0x33, &r);
    if (out) *out = r;
    return served;
}

int main(int argc, char **argv) {
    const char *picture = argc > 1 ? argv[1] : "input-echo.png";
    GETVBEVER();
    SETVESAMODE(0x4101);
    QV_MODE_INFO *info = GETMODEINFO(0x101);
    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    CREATEVSEG();
    SETCOL(1);
    BAR(0, 0, 639, 479);
    if (!mouse(0x0000, 0, 0, NULL)) {
        printf("interrupts 16h and 33h are not served\n");
        SETMODE(3);
        return 3;
    }
    mouse(0x0007, 0, 639, NULL);
    mouse(0x0008, 0, 479, NULL);
    SETCURSOR(0, 0, kArrow);
    SHOWCURS();
    printf("ready\n");
    fflush(stdout);
    int x = -1, y = -1;
    for (;;) {
        qv_machine_wait_retrace();
        QV_REGS r;
        mouse(0x0003, 0, 0, &r);
        if (r.w.cx != x || r.w.dx != y) {
            x = r.w.cx;
            y = r.w.dx;
            MOVECURS((int16_t)x, (int16_t)y);
            printf("cursor %d %d buttons %u\n", GETCURSX(), GETCURSY(), r.w.bx);
            fflush(stdout);
        }
        for (uint16_t button = 0; button < 3; ++button) {
            for (uint16_t function = 5; function <= 6; ++function) {
                QV_REGS count;
                memset(&count, 0, sizeof count);
                count.w.ax = function;
                count.w.bx = button;
                qv_machine_int86(0x33, &count);
                if (count.w.bx == 0) continue;
                printf("%s %u %u %d %d\n", function == 5 ? "press" : "release", button, count.w.bx, count.w.cx,
                       count.w.dx);
                fflush(stdout);
            }
        }
        while (!qv_machine_keyboard_empty()) {
            memset(&r, 0, sizeof r);
            qv_machine_int86(0x16, &r);
            printf("key %04X\n", r.w.ax);
            fflush(stdout);
            if ((r.w.ax >> 8) == 0x01) {
                qv_machine_save_png(picture);
                SETMODE(3);
                return 0;
            }
        }
    }
}
