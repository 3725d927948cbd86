/* The C header's record layouts, one line per record and field, to compare
 * with layout.pas's. */
#include <stddef.h>
#include <stdio.h>

#include "quorvan/machine.h"

/* Prints each record's size and the offsets of its fields as the C compiler lays them out, in the
   form of a name and a decimal number. SIZE and FIELD build the names from their own arguments, so
   the text printed cannot drift from the field measured. main is a flat list of these two, and its
   order is the order of the output, which matters to a comparison line by line. */
#define SIZE(type) printf("%s %zu\n", #type, sizeof(type))
/* The field is turned into text just as written, so x.eax prints as QV_REGS.x.eax; offsetof then
   counts from the start of the whole record, not of x. */
#define FIELD(type, field) printf("%s.%s %zu\n", #type, #field, offsetof(type, field))

int main(void) {
    SIZE(QV_PALETTE_ENTRY);
    FIELD(QV_PALETTE_ENTRY, red); FIELD(QV_PALETTE_ENTRY, green); FIELD(QV_PALETTE_ENTRY, blue);
    /* This record holds pointers, so its size and offsets follow the pointer width of the target
       the program is built for. */
    SIZE(QV_MAIN_ADDR_TABLE);
    FIELD(QV_MAIN_ADDR_TABLE, palette); FIELD(QV_MAIN_ADDR_TABLE, user_palette);
    FIELD(QV_MAIN_ADDR_TABLE, previous_palette); FIELD(QV_MAIN_ADDR_TABLE, color_cube);
    FIELD(QV_MAIN_ADDR_TABLE, user_map);
    SIZE(QV_MODE_INFO);
    FIELD(QV_MODE_INFO, mode_attributes); FIELD(QV_MODE_INFO, win_a_attributes);
    FIELD(QV_MODE_INFO, win_b_attributes); FIELD(QV_MODE_INFO, win_granularity);
    FIELD(QV_MODE_INFO, win_size); FIELD(QV_MODE_INFO, win_a_segment); FIELD(QV_MODE_INFO, win_b_segment);
    FIELD(QV_MODE_INFO, win_func_ptr); FIELD(QV_MODE_INFO, bytes_per_scan_line);
    FIELD(QV_MODE_INFO, x_resolution); FIELD(QV_MODE_INFO, y_resolution);
    FIELD(QV_MODE_INFO, x_char_size); FIELD(QV_MODE_INFO, y_char_size);
    FIELD(QV_MODE_INFO, number_of_planes); FIELD(QV_MODE_INFO, bits_per_pixel);
    FIELD(QV_MODE_INFO, number_of_banks); FIELD(QV_MODE_INFO, memory_model);
    FIELD(QV_MODE_INFO, bank_size); FIELD(QV_MODE_INFO, number_of_image_pages);
    FIELD(QV_MODE_INFO, reserved1); FIELD(QV_MODE_INFO, direct_color_fields);
    FIELD(QV_MODE_INFO, phys_base_ptr); FIELD(QV_MODE_INFO, rest);
    SIZE(QV_IMAGE_HEADER);
    FIELD(QV_IMAGE_HEADER, width); FIELD(QV_IMAGE_HEADER, height);
    SIZE(QV_MACHINE_CONFIG);
    FIELD(QV_MACHINE_CONFIG, vbe_version); FIELD(QV_MACHINE_CONFIG, bios_mode);
    FIELD(QV_MACHINE_CONFIG, video_memory_mb); FIELD(QV_MACHINE_CONFIG, heap_limited);
    FIELD(QV_MACHINE_CONFIG, heap_limit); FIELD(QV_MACHINE_CONFIG, echo_console);
    FIELD(QV_MACHINE_CONFIG, strict_dpmi);
    SIZE(QV_DISPLAY_STATE);
    FIELD(QV_DISPLAY_STATE, graphics); FIELD(QV_DISPLAY_STATE, bios_mode);
    FIELD(QV_DISPLAY_STATE, vbe_mode); FIELD(QV_DISPLAY_STATE, width); FIELD(QV_DISPLAY_STATE, height);
    FIELD(QV_DISPLAY_STATE, bytes_per_line); FIELD(QV_DISPLAY_STATE, start_x);
    FIELD(QV_DISPLAY_STATE, start_y); FIELD(QV_DISPLAY_STATE, line_compare);
    SIZE(QV_REGS);
    /* Because offsets count from the start of QV_REGS, views that overlap show it: fields starting
       at the same byte print the same number. */
    FIELD(QV_REGS, x.eax); FIELD(QV_REGS, x.ebx); FIELD(QV_REGS, x.ecx); FIELD(QV_REGS, x.edx);
    FIELD(QV_REGS, x.esi); FIELD(QV_REGS, x.edi); FIELD(QV_REGS, x.cflag);
    FIELD(QV_REGS, x.es); FIELD(QV_REGS, x.ds); FIELD(QV_REGS, x.flags);
    FIELD(QV_REGS, w.ax); FIELD(QV_REGS, w.bx); FIELD(QV_REGS, w.cx); FIELD(QV_REGS, w.dx);
    FIELD(QV_REGS, w.si); FIELD(QV_REGS, w.di); FIELD(QV_REGS, w.cflag);
    FIELD(QV_REGS, w.es); FIELD(QV_REGS, w.ds); FIELD(QV_REGS, w.flags);
    FIELD(QV_REGS, h.al); FIELD(QV_REGS, h.ah); FIELD(QV_REGS, h.bl); FIELD(QV_REGS, h.bh);
    FIELD(QV_REGS, h.cl); FIELD(QV_REGS, h.ch); FIELD(QV_REGS, h.dl); FIELD(QV_REGS, h.dh);
    return 0;
}
