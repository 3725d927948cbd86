/* qv_probe: a client program that the tests start as a child process. It
 * loads the library with dlopen (so the environment is read at load) and
 * runs one scenario named on the command line. */
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

static void *library;

static void *entry(const char *name) {
    void *p = dlsym(library, name);
    if (!p) {
        fprintf(stderr, "qv_probe: %s not found\n", name);
        exit(99);
    }
    return p;
}

/* A C string as a length-prefixed string, cut to 255 characters. */
static void to_length_string(uint8_t out[256], const char *text) {
    size_t length = strlen(text);
    if (length > 255) length = 255;
    out[0] = (uint8_t)length;
    memcpy(out + 1, text, length);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: qv_probe SCENARIO [ARG]\n");
        return 98;
    }
    library = dlopen(QUORVAN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "qv_probe: %s\n", dlerror());
        return 97;
    }
    const char *scenario = argv[1];
    if (strcmp(scenario, "vbever") == 0) {
        uint16_t v = ((uint16_t(*)(void))entry("GETVBEVER"))();
        fprintf(stderr, "version %04X\n", v);
        return 42;
    }
    if (strcmp(scenario, "getmode") == 0) {
        uint16_t m = ((uint16_t(*)(void))entry("GETMODE"))();
        fprintf(stderr, "mode %04X\n", m);
        return 42;
    }
    if (strcmp(scenario, "break-vbever") == 0) {
        ((void (*)(void))entry("qv_machine_press_ctrl_break"))();
        ((uint16_t(*)(void))entry("GETVBEVER"))();
        return 42;
    }
    if (strcmp(scenario, "break-createvseg-fails") == 0) {
        /* A failing base: the BEL is a console output and the break acts. */
        ((void (*)(void))entry("qv_machine_press_ctrl_break"))();
        ((uint16_t(*)(void))entry("CREATEVSEG"))();
        return 42;
    }
    if (strcmp(scenario, "config") == 0) {
        QV_MACHINE_CONFIG c;
        ((int (*)(QV_MACHINE_CONFIG *))entry("qv_machine_get_config"))(&c);
        fprintf(stderr, "vbe %04X mode %u vram %u heap %u %u\n", c.vbe_version, c.bios_mode, c.video_memory_mb,
                c.heap_limited, c.heap_limit);
        return 42;
    }
    if (strcmp(scenario, "loadfont") == 0 && argc >= 5) {
        /* loadfont FILE POSITION NAME: loads one font as a client does and
         * reports the number GETFONTNUM finds for NAME. */
        uint8_t file[256], name[256];
        to_length_string(file, argv[2]);
        to_length_string(name, argv[4]);
        ((void (*)(const uint8_t *, int32_t))entry("LOADFONT"))(file, (int32_t)strtol(argv[3], NULL, 0));
        fprintf(stderr, "font %d\n", ((int16_t(*)(const uint8_t *))entry("GETFONTNUM"))(name));
        return 42;
    }
    fprintf(stderr, "qv_probe: unknown scenario %s\n", scenario);
    return 96;
}
