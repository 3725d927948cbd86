/*
 * Turns environment variables into one settings record. Each variable is read on its own, so a
 * refused value costs one complaint and leaves its field at the default while the others still
 * apply.
 */
#include "host/host_settings.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvan::host {

namespace {

// An empty variable counts as unset, so it keeps the default without a complaint.
const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

void complain(std::FILE* errors, const char* variable, const char* value, const char* accepted) {
    // A null stream silences the complaints; the defaults are kept all the same.
    if (errors) {
        std::fprintf(errors, "QUORVAN: %s=\"%s\" is not valid; it accepts %s. Using the default.\n", variable,
                     value, accepted);
    }
}

}  // namespace

HostSettings hostSettingsFromEnvironment(std::FILE* errors) {
    HostSettings settings;
    if (const char* display = setting("QUORVAN_DISPLAY")) {
        if (std::strcmp(display, "window") == 0) settings.window = true;
        else if (std::strcmp(display, "headless") != 0) complain(errors, "QUORVAN_DISPLAY", display, "headless or window");
    }
    if (const char* scale = setting("QUORVAN_SCALE")) {
        char* end = nullptr;
        long value = std::strtol(scale, &end, 10);
        // Digits only: strtol would skip white space and take a sign.
        const bool digits = std::isdigit(static_cast<unsigned char>(scale[0])) != 0;
        // "8x" fails because end stops at the x, "+4" on its first character and "17" on the
        // range. A number too large for long comes back as LONG_MAX and fails the range too.
        if (digits && *end == '\0' && value >= 1 && value <= 16) {
            settings.windowSettings.scale = static_cast<unsigned>(value);
        } else {
            complain(errors, "QUORVAN_SCALE", scale, "a whole factor from 1 to 16");
        }
    }
    if (const char* aspect = setting("QUORVAN_ASPECT")) {
        if (std::strcmp(aspect, "square") == 0) settings.windowSettings.squarePixels = true;
        else if (std::strcmp(aspect, "4:3") != 0) complain(errors, "QUORVAN_ASPECT", aspect, "4:3 or square");
    }
    // Paths are taken as they are; whether they can be written shows only when the host opens
    // them.
    if (const char* screenshot = setting("QUORVAN_SCREENSHOT")) settings.screenshot = screenshot;
    if (const char* record = setting("QUORVAN_RECORD")) settings.record = record;
    if (const char* hold = setting("QUORVAN_HOLD")) {
        if (std::strcmp(hold, "1") == 0) settings.hold = true;
        else if (std::strcmp(hold, "0") != 0) complain(errors, "QUORVAN_HOLD", hold, "0 or 1");
    }
    return settings;
}

}  // namespace quorvan::host
