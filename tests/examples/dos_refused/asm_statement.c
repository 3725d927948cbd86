/* Inline assembly in the GNU compilers' keyword: refused. */
#include <dos.h>

int main(void) {
    asm("cli");
    return 0;
}
