/*
 * Keeps one bit per hint, so that the first give() prints and later ones for the same hint return
 * early until reset() clears the bits.
 */
#include "frame/hints.h"

#include <bitset>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvan::hints {

namespace {

constexpr uint16_t kNoModeSet = 0xFFFF;

std::bitset<static_cast<size_t>(Hint::kCount)> g_given;
bool g_enabled = true;
uint16_t g_modeSet = kNoModeSet;

}  // namespace

void reset() {
    g_given.reset();
    const char* setting = std::getenv("QUORVAN_HINTS");
    // Only the exact text 0 turns hints off: with "no" they stay on and the complaint below is
    // printed, while an empty value counts as unset.
    g_enabled = !(setting && std::strcmp(setting, "0") == 0);
    if (setting && *setting && std::strcmp(setting, "0") != 0 && std::strcmp(setting, "1") != 0) {
        std::fprintf(stderr, "QUORVAN: QUORVAN_HINTS=\"%s\" is not valid; it accepts 0 or 1. Using the default.\n",
                     setting);
    }
    g_modeSet = kNoModeSet;
}

void give(Hint hint, const char* format, ...) {
    const size_t index = static_cast<size_t>(hint);
    if (!g_enabled || g_given.test(index)) return;
    g_given.set(index);
    char line[512];
    va_list args;
    va_start(args, format);
    // A longer text is cut to 511 characters and the terminating null.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "QUORVAN hint: %s\n", line);
}

void noteModeSet(uint16_t mode) { g_modeSet = mode; }
uint16_t modeSet() { return g_modeSet; }

}  // namespace quorvan::hints
