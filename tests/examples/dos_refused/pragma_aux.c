/* A function made of code bytes with #pragma aux: refused. */
#include <i86.h>

void set_mode(int mode);
#pragma aux set_mode = "int 10h" parm [eax];

int main(void) {
    set_mode(0x13);
    return 0;
}
