/* The VGA's registers and planes as a DOS program reaches them, for the
 * scenes in the VGA's own modes (Mode X, mode 12h), where the library does
 * not draw: port writes through qv_machine_outp and bytes through the VGA's
 * write logic with qv_machine_vga_write. */
#ifndef QUORVAN_DEMO_VGA_H
#define QUORVAN_DEMO_VGA_H

#include <stdint.h>

/* An indexed register: INDEX to `port`, VALUE to `port` + 1 (sequencer
 * 3C4h, graphics controller 3CEh, CRT controller 3D4h). */
void vga_set(uint16_t port, uint8_t index, uint8_t value);
/* An attribute controller register, the screen on again after it. */
void vga_attribute(uint8_t index, uint8_t value);
/* DAC entry `index` as 6-bit red, green, blue. */
void vga_dac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

#endif
