/* quorvan-demo: tours the library in scenes. Headless (the default) it
 * writes one picture per scene and prints where; with --window it runs live
 * at the monitor's refresh rate and the mouse moves the cursor.
 *
 *   quorvan-demo [--out DIR] [--window] [--record FILE.gif] [--fonts DIR]
 *                [--scene NAME]
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "demo.h"

/* Runs a table of scenes one after another and saves a PNG after each. Options are settled first,
   then the output folder, the VBE check and the fonts, since the scenes rely on all of these; a
   window and a recording are optional extras. A single Demo record carries font slots, live state
   and key requests from the setup into every scene and back to the loop in main, which stops early
   once a scene leaves quit set. */
static const DemoScene kScenes[] = {
    {"primitives", "primitives: pixels, lines, rectangles and bars straight into the frame buffer", scene_primitives},
    {"sprites", "images and sprites: saved, restored and clipped at every edge", scene_sprites},
    {"palette", "the user palette, a palette change, CALCPAL and ADJUSTBAR", scene_palette},
    {"cycling", "a fade and colour cycling: only the palette moves", scene_cycling},
    {"gradients", "true colour through the inverse colour cube (RGBCOL), plain and dithered", scene_gradients},
    {"text", "text in four fonts, three-colour and one-colour, clipped", scene_text},
    {"cursor", "the software cursor moving over what is drawn", scene_cursor},
    {"panning", "a 1024 x 768 logical screen panned on 800 x 600 under a status line", scene_panning},
    {"modex", "Mode X: 320 x 240 unchained, two pages flipped at the retrace above a split-screen status bar", scene_modex},
    {"planar", "mode 12h: 640 x 480 in 16 colours through write modes 0, 1 and 2, set/reset and the latches", scene_planar},
};
/* Taken from the table, so a new row needs no other count changed. A row's position also sets its
   picture's number, so inserting one renumbers the files after it. */
enum { kSceneCount = sizeof kScenes / sizeof kScenes[0] };

static void usage(FILE *to) {
    fprintf(to, "usage: quorvan-demo [--out DIR] [--window] [--record FILE.gif] [--fonts DIR] [--scene NAME]\n"
                "  headless (default): one PNG per scene into DIR (out/demo)\n"
                "  --window  live in a window; Space for the next scene, Esc to end\n"
                "  scenes:");
    for (int i = 0; i < kSceneCount; ++i) fprintf(to, " %s", kScenes[i].name);
    fprintf(to, "\n");
}

/* Creates `dir` and its parents. */
static int makeDirectories(const char *dir) {
    char path[PATH_MAX];
    if (strlen(dir) >= sizeof path) return 0;
    strcpy(path, dir);
    /* Starts at the second character so that the leading slash of an absolute path is not cut down
       to an empty name. For "out/demo" the loop makes "out", and the call after it makes
       "out/demo". */
    for (char *p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = '\0';
        /* A parent that is already there is normal on a second run, so EEXIST does not stop the
           walk. */
        if (mkdir(path, 0777) != 0 && errno != EEXIST) return 0;
        *p = '/';
    }
    return mkdir(path, 0777) == 0 || errno == EEXIST;
}

/* Tests by opening for reading, so a file that exists but cannot be read counts as missing. */
static int fileExists(const char *path) {
    FILE *f = fopen(path, "rb");
    if (f) fclose(f);
    return f != NULL;
}

/* The folder of the fonts: --fonts, else share/quorvan/fonts beside the
 * installed program, else the build tree's. */
static const char *findFontDir(const char *given) {
    /* Static because the returned pointer must outlive the call; a later call may overwrite it. */
    static char dir[PATH_MAX];
    if (given) return given;
    char self[PATH_MAX];
    /* readlink writes no terminator, hence the byte kept back here and the explicit one stored at
       self[n]. */
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        char *slash = strrchr(self, '/');
        if (slash) *slash = '\0';
        /* The precision keeps 40 bytes free for the 23-character suffix and the terminator, so a
           long program path is cut before the suffix is. */
        snprintf(dir, sizeof dir, "%.*s/../share/quorvan/fonts", (int)(sizeof dir - 40), self);
        char probe[PATH_MAX + 32];
        snprintf(probe, sizeof probe, "%s/quorvan-sans.qvf", dir);
        if (fileExists(probe)) return dir;
    }
    return QUORVAN_DEMO_FONT_DIR;
}

/* Loads the fonts from their folder. LOADFONT takes names of at most 53
 * characters, so the names are given relative to the folder. */
static int loadFonts(Demo *demo, const char *fontDir) {
    /* The starting folder is remembered because relative --out and --record paths are used only
       after the fonts are loaded, and must resolve from there. */
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here) || chdir(fontDir) != 0) {
        fprintf(stderr, "quorvan-demo: cannot open the font folder %s; pass --fonts DIR\n", fontDir);
        return 0;
    }
    if (!fileExists("quorvan-sans.qvf")) {
        fprintf(stderr, "quorvan-demo: %s holds no quorvan-sans.qvf; pass --fonts DIR\n", fontDir);
        return 0;
    }
    LOADFONT(QV_STR("quorvan-sans.qvf"), 0);
    demo->fonts.sans = 1;
    struct { const char *file; uint8_t *slot; } converted[] = {
        {"terminus-16.qvf", &demo->fonts.terminus},
        {"dejavu-sans-16.qvf", &demo->fonts.dejavu},
        {"dejavu-serif-24.qvf", &demo->fonts.serif},
    };
    /* Counts fonts loaded so far, relying on LOADFONT filling slots in call order. A missing file
       uses up no number: without Terminus, DejaVu Sans gets slot 2 and Terminus keeps slot 1. */
    uint8_t loaded = 1;
    for (size_t i = 0; i < sizeof converted / sizeof converted[0]; ++i) {
        *converted[i].slot = demo->fonts.sans;
        if (!fileExists(converted[i].file)) {
            printf("note: %s/%s is missing; Quorvan Sans stands in for it\n", fontDir, converted[i].file);
            continue;
        }
        /* LOADFONT gets a length byte followed by the characters, without a terminator:
           "terminus-16.qvf" is stored as 15 and then its 15 bytes. */
        uint8_t name[64];
        name[0] = (uint8_t)strlen(converted[i].file);
        memcpy(name + 1, converted[i].file, name[0]);
        LOADFONT(name, 0);
        *converted[i].slot = ++loaded;
    }
    return chdir(here) == 0;
}

int main(int argc, char **argv) {
    const char *out = "out/demo", *record = NULL, *fonts = NULL, *only = NULL;
    int window = 0;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const char **value = strcmp(a, "--out") == 0      ? &out
                             : strcmp(a, "--record") == 0 ? &record
                             : strcmp(a, "--fonts") == 0  ? &fonts
                             : strcmp(a, "--scene") == 0  ? &only
                                                          : NULL;
        /* An option given last without its value fails this test and falls through to the error
           branch, where the non-null `value` selects the "missing value after" wording. */
        if (value && i + 1 < argc) {
            *value = argv[++i];
        } else if (strcmp(a, "--window") == 0) {
            window = 1;
        } else if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            usage(stdout);
            return 0;
        } else {
            fprintf(stderr, "quorvan-demo: %s %s\n", value ? "missing value after" : "unknown argument", a);
            usage(stderr);
            return 2;
        }
    }
    int first = 0, last = kSceneCount - 1;
    if (only) {
        /* Ends at kSceneCount when no name matches, which the next test reports. */
        for (first = 0; first < kSceneCount && strcmp(kScenes[first].name, only) != 0; ++first) {}
        if (first == kSceneCount) {
            fprintf(stderr, "quorvan-demo: no scene named %s\n", only);
            usage(stderr);
            return 2;
        }
        /* Narrows the run to one scene but keeps its table index, so "--scene text" still writes
           6-text.png. */
        last = first;
    }
    if (!makeDirectories(out)) {
        fprintf(stderr, "quorvan-demo: cannot create the folder %s: %s\n", out, strerror(errno));
        return 1;
    }

    static Demo demo;
    uint16_t version = GETVBEVER(); /* ends the program without VBE */
    printf("%s on VBE %u.%u: the demo writes one picture per scene\n", qv_module_name(), version >> 8, version & 0xFF);
    if (!loadFonts(&demo, findFontDir(fonts))) return 1;
    if (window) demo.live = qv_machine_open_window();
    /* A recording that cannot be made gets one line on standard error from
     * the library; the demo goes on without it. */
    if (record && qv_machine_record(record)) printf("recording to %s\n", record);
    else if (record) record = NULL;

    struct timespec start, end;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int written = 0;
    for (int i = first; i <= last && !demo.quit; ++i) {
        printf("scene %d of %d: %s\n", i + 1, kSceneCount, kScenes[i].what);
        /* Shows the progress line before the scene runs, even when output is buffered into a pipe. */
        fflush(stdout);
        demo.frame = 0;
        /* Cleared for each scene, or one key press would carry over to the scenes that follow. */
        demo.next = 0;
        kScenes[i].run(&demo);
        char path[PATH_MAX];
        snprintf(path, sizeof path, "%s/%d-%s.png", out, i + 1, kScenes[i].name);
        /* Saved while the scene's mode is still set. Esc during a scene still leaves its picture,
           as quit is tested only before the next one. */
        if (!qv_machine_save_png(path)) return 1;
        printf("  %s\n", path);
        HIDECURS(); /* before the next scene's mode change */
        ++written;
    }
    /* `record` was set to NULL if recording failed to start, so this call is made only for one
       that began. */
    if (record) qv_machine_record(NULL);
    SETMODE(3);
    clock_gettime(CLOCK_MONOTONIC, &end);
    /* The nanosecond difference may be negative and still sums correctly: from 1.9 s to 3.1 s
       gives 2 - 0.8 = 1.2. */
    double seconds = (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9;
    printf("%d pictures in %s (%.2f s)\n", written, out, seconds);
    return 0;
}
