/* qvdemo: a small client of the library. It checks the VBE firmware, sets a
 * linear-frame-buffer mode, maps the frame buffer and reports what it found.
 *
 *   qvdemo [--mode 0x101] [--png FILE]
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static void usage(void) { fprintf(stderr, "usage: qvdemo [--mode 0x100|0x101|0x103|0x105|0x107] [--png FILE]\n"); }

int main(int argc, char **argv) {
    unsigned long mode = 0x101;
    const char *png = NULL;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--mode") == 0 && i + 1 < argc) {
            char *end = NULL;
            mode = strtoul(argv[++i], &end, 0);
            if (!end || *end || mode < 0x100 || mode > 0x1FF) {
                fprintf(stderr, "qvdemo: --mode takes a VBE mode number from 0x100 to 0x1FF\n");
                return 2;
            }
        } else if (strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = argv[++i];
        } else {
            usage();
            return 2;
        }
    }

    uint16_t version = GETVBEVER();
    printf("%s: %s\n", qv_module_name(), qv_module_description());
    printf("VBE version %u.%u\n", version >> 8, version & 0xFF);

    SETVESAMODE((uint16_t)(mode | 0x4000));
    QV_MODE_INFO *info = GETMODEINFO((uint16_t)mode);
    uint16_t current = GETMODE();
    printf("mode %03lXh: %u x %u, %u bits per pixel, %u bytes per scan line, attributes %04Xh%s\n", mode,
           info->x_resolution, info->y_resolution, info->bits_per_pixel, info->bytes_per_scan_line,
           info->mode_attributes, (info->mode_attributes & 0x80) ? " (linear frame buffer)" : "");
    printf("frame buffer at physical %08lXh; the firmware reports mode %04Xh\n", (unsigned long)info->phys_base_ptr,
           current);

    SETPARAMS((int16_t)info->x_resolution, (int16_t)info->y_resolution);
    uint16_t selector = CREATEVSEG();
    uint32_t base = 0, limit = 0;
    qv_machine_selector_info(selector, &base, &limit);
    printf("video selector %04Xh: linear base %08lXh, limit %lu, %lu bytes reachable\n", selector,
           (unsigned long)base, (unsigned long)limit, (unsigned long)qv_machine_selector_size(selector));

    if (png) {
        if (!qv_machine_save_png(png)) return 1;
        printf("screenshot written to %s\n", png);
    }
    SETMODE(3);
    printf("back in BIOS mode %u\n", GETMODE());
    return 0;
}
