/* A plain C client: loads the library with dlopen and finds GETVBEVER by
 * name and by ordinal 1. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "quorvan.h"
#include "quorvan/machine.h"

typedef uint16_t (*GetVbeVer)(void);
typedef QV_PROC (*ByOrdinal)(uint16_t);
typedef const char *(*Text)(void);

static int failures = 0;

/* dlsym returns an object pointer; POSIX guarantees it converts to a
 * function pointer, ISO C does not, so copy the bits. */
#define LOOKUP(type, var, name)                  \
    type var;                                    \
    {                                            \
        void *p_ = dlsym(library, name);         \
        memcpy(&var, &p_, sizeof var);           \
    }

static void check(int ok, const char *what) {
    printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}

/* QV_STR gives a length byte, then the characters. */
static void checkLengthPrefixedStrings(void) {
    const uint8_t *hello = QV_STR("Hello");
    const uint8_t *empty = QV_STR("");
    check(hello[0] == 5 && memcmp(hello + 1, "Hello", 5) == 0, "QV_STR(\"Hello\") is 5, then Hello");
    check(empty[0] == 0, "QV_STR(\"\") is one zero byte");
}

int main(void) {
    checkLengthPrefixedStrings();
    void *library = dlopen(QUORVAN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        printf("FAILED: dlopen: %s\n", dlerror());
        return 1;
    }
    LOOKUP(GetVbeVer, byName, "GETVBEVER")
    LOOKUP(ByOrdinal, lookup, "qv_entry_by_ordinal")
    LOOKUP(Text, name, "qv_module_name")
    LOOKUP(Text, description, "qv_module_description")
    check(byName != NULL, "GETVBEVER found by name");
    check(lookup != NULL, "ordinal lookup found");
    if (!byName || !lookup || !name || !description) return 1;
    GetVbeVer byOrdinal = (GetVbeVer)lookup(1);
    check(byOrdinal == byName, "ordinal 1 is GETVBEVER");
    check(byName() == 0x0200, "GETVBEVER by name returns 0200h");
    check(byOrdinal() == 0x0200, "GETVBEVER by ordinal returns 0200h");
    check(strcmp(name(), "QUORVAN") == 0, "module name");
    check(strcmp(description(), "This is Video Driver (SVGA 256-colors, Linear modes). ") == 0, "description");
    check(lookup(18) == NULL && lookup(0) == NULL, "unused ordinals give NULL");
    check(dlsym(library, "LIBINIT") == NULL && dlsym(library, "FATALERROR") == NULL, "internal routines are hidden");
    dlclose(library);
    printf("%d passed, %d failed\n", 9 - failures, failures);
    return failures == 0 ? 0 : 1;
}
