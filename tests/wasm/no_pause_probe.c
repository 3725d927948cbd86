/* Links the drawing entry points whose bodies the browser build leaves out
 * of the unwinding's instrumentation, for no_pause_check.cmake. */
#include "quorvan.h"

int main(void) {
    static const unsigned char sprite[4 + 64] = {8, 0, 8, 0, 1};
    PUTSPR(0, 0, sprite);
    return 0;
}
