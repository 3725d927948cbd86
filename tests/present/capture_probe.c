/* capture_probe: a client program that the capture tests start as a child
 * process, so that QUORVAN_SCREENSHOT and QUORVAN_RECORD are read when the
 * library loads and every way of ending a program is real.
 *
 *   capture_probe SCENARIO [ARGUMENT]
 *
 * Scenarios: those of capture_scenarios.h, and
 *   record-api FOLDER   qv_machine_record to FOLDER/a.gif, closed; a refused
 *                       path; then FOLDER/b.gif, completed by the normal end
 *   long FRAMES         mode 101h, FRAMES retraces of small changes; prints
 *                       the resident memory early and at the end
 *   busy                draws without ever waiting for a retrace
 *   noise               mode 101h full of pixels that do not compress
 *   meet MINE OTHER     makes the file MINE, then draws a frame a retrace
 *                       until the file OTHER exists (another copy of the
 *                       program has started; 30 s at most) and 30 frames
 *                       more */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "capture_scenarios.h"

static long resident_kib(void) {
    char line[256];
    long kib = -1;
    FILE *f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "VmRSS:", 6) == 0) kib = strtol(line + 6, NULL, 10);
    }
    fclose(f);
    return kib;
}

static int file_exists(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) return 0;
    fclose(f);
    return 1;
}

static int record_api(const char *folder) {
    char a[4096], b[4096], refused[4096];
    snprintf(a, sizeof a, "%s/a.gif", folder);
    snprintf(b, sizeof b, "%s/b.gif", folder);
    snprintf(refused, sizeof refused, "%s/missing/c.gif", folder);
    if (!qv_machine_record(a)) return 10;
    capture_scene(4);
    if (!qv_machine_record(NULL)) return 11;
    fprintf(stderr, "a.gif %s after closing\n", file_exists(a) ? "exists" : "is missing");
    fprintf(stderr, "refused path gives %d\n", qv_machine_record(refused));
    if (!qv_machine_record(b)) return 12;
    SETMODE(3);
    qv_machine_wait_retrace();
    fprintf(stderr, "b.gif %s before the end\n", file_exists(b) ? "exists" : "is missing");
    return 0;
}

static int long_run(long frames) {
    long i;
    int row;
    uint8_t *video;
    SETVESAMODE(0x4101);
    video = qv_machine_video_memory(NULL);
    for (row = 0; row < 8; ++row) memset(video + row * 640, 250, 8);
    for (i = 0; i < frames; ++i) {
        /* A moving box every retrace, a colour change now and then. */
        int x = (int)(i % 600), y = 20 + (int)((i / 600) % 420);
        for (row = 0; row < 20; ++row) memset(video + (y + row) * 640 + x, (int)(1 + i % 200), 20);
        if (i % 100 == 0) SETRGBREG(250, (uint8_t)(i & 63), (uint8_t)((i >> 6) & 63), 20, 0);
        qv_machine_wait_retrace();
        if (i == 999) fprintf(stderr, "rss-early %ld\n", resident_kib());
    }
    fprintf(stderr, "rss-late %ld\n", resident_kib());
    return 0;
}

static int busy(void) {
    uint64_t start;
    long i = 0;
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
    start = qv_machine_retrace_count();
    while (qv_machine_retrace_count() < start + 12) {
        SETCOL((uint8_t)(1 + i % 255));
        PUTP((int16_t)(i % 640), (int16_t)((i / 640) % 480));
        ++i;
    }
    return 0;
}

static int noise(void) {
    uint32_t i, seed = 12345;
    uint8_t *video;
    SETVESAMODE(0x4101);
    video = qv_machine_video_memory(NULL);
    for (i = 0; i < 640u * 480u; ++i) {
        seed = seed * 1103515245u + 12345u;
        video[i] = (uint8_t)(seed >> 24);
    }
    qv_machine_wait_retrace();
    return 0;
}

static int meet(const char *mine, const char *other) {
    long i, after = -1;
    uint8_t *video;
    time_t give_up = time(NULL) + 30;
    FILE *f = fopen(mine, "wb");
    if (!f) return 20;
    fclose(f);
    SETVESAMODE(0x4101);
    video = qv_machine_video_memory(NULL);
    /* Retraces may pass at once: the wait for the other is in real time. */
    for (i = 0; time(NULL) < give_up; ++i) {
        memset(video + (i % 480) * 640, (int)(1 + i % 250), 640);
        qv_machine_wait_retrace();
        if (after < 0 && file_exists(other)) after = i + 30;
        if (i == after) return 0;
        if (after < 0) usleep(1000);
    }
    return 21;
}

int main(int argc, char **argv) {
    const char *argument = argc > 2 ? argv[2] : "";
    if (argc < 2) {
        fprintf(stderr, "usage: capture_probe SCENARIO [ARGUMENT]\n");
        return 98;
    }
    if (strcmp(argv[1], "record-api") == 0) return record_api(argument);
    if (strcmp(argv[1], "long") == 0) return long_run(strtol(argument, NULL, 10));
    if (strcmp(argv[1], "busy") == 0) return busy();
    if (strcmp(argv[1], "noise") == 0) return noise();
    if (strcmp(argv[1], "meet") == 0) return argc > 3 ? meet(argv[2], argv[3]) : 97;
    if (!capture_run(argv[1], argument)) {
        fprintf(stderr, "capture_probe: unknown scenario %s\n", argv[1]);
        return 96;
    }
    return 0;
}
