/*
 * Programs VGA registers by port writes, each index sent before its data.
 */
#include "demo_vga.h"

#include "quorvan/machine.h"

void vga_set(uint16_t port, uint8_t index, uint8_t value) {
    qv_machine_outp(port, index);
    qv_machine_outp((uint16_t)(port + 1), value);
}

void vga_attribute(uint8_t index, uint8_t value) {
    (void)qv_machine_inp(0x3DA); /* the flip-flop to "index" */
    qv_machine_outp(0x3C0, index);
    qv_machine_outp(0x3C0, value);
    /* An index below 20h blanks the display until bit 5 is set again. */
    qv_machine_outp(0x3C0, 0x20);
}

void vga_dac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    qv_machine_outp(0x3C8, index);
    /* The DAC tells the components apart only by their order. */
    qv_machine_outp(0x3C9, red);
    qv_machine_outp(0x3C9, green);
    qv_machine_outp(0x3C9, blue);
}

