/* An assembly block as the 16- and 32-bit DOS compilers wrote it: refused. */
#include <conio.h>

int main(void) {
    _asm {
        mov ax, 13h
        int 10h
    }
    return 0;
}
