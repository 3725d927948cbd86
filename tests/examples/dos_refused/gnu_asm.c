/* Inline assembly with the GNU compilers' reserved spelling: refused. */
#include <pc.h>

static void disable_interrupts(void) { __asm__ __volatile__("cli"); }

int main(void) {
    disable_interrupts();
    return 0;
}
