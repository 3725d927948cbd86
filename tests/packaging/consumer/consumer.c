/*
 * Prints the module name and version, and exits 0 only for version 0x0200.
 */
#include <stdio.h>

#include <quorvan.h>

int main(void) {
    uint16_t version = GETVBEVER();
    printf("%s %04X\n", qv_module_name(), version);
    return version == 0x0200 ? 0 : 1;
}
