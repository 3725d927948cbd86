/* A DOS game's keyboard handler: interrupt 9 reads each make and break byte
 * at port 60h into a table of held keys, and the program reports each byte
 * on standard output ("code XX") once per frame. Esc's break code ends it. */
#include <stdio.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static unsigned char codes[256];
static unsigned read_count;
static unsigned char held[128];

static void keyboard(void) {
    const unsigned char code = qv_machine_inp(0x60);
    codes[read_count % 256] = code;
    ++read_count;
    held[code & 0x7F] = (code & 0x80) == 0;
    qv_machine_outp(0x20, 0x20);
}

int main(void) {
    SETVESAMODE(0x4101);
    qv_machine_set_vector(0x09, keyboard);
    printf("ready\n");
    fflush(stdout);
    unsigned printed = 0;
    for (;;) {
        qv_machine_wait_retrace();
        for (; printed != read_count; ++printed) {
            const unsigned char code = codes[printed % 256];
            printf("code %02X%s\n", code, held[0x1E] ? " A held" : "");
            fflush(stdout);
            if (code == 0x81) {
                SETMODE(3);
                return 0;
            }
        }
    }
}
