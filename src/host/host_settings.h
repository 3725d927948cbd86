// The host's settings, read from the environment when the library loads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "present/window_settings.h"

namespace quorvan::host {

struct HostSettings {
    bool window = false;          // QUORVAN_DISPLAY=window
    present::WindowSettings windowSettings;
    std::string screenshot;       // QUORVAN_SCREENSHOT: a PNG file, or a folder ending in '/'
    std::string record;           // QUORVAN_RECORD: an animated GIF file
    bool hold = false;            // QUORVAN_HOLD=1: the window shows the last picture until dismissed
};

// Reads QUORVAN_DISPLAY (headless, window), QUORVAN_SCALE (1 to 16),
// QUORVAN_ASPECT (4:3, square), QUORVAN_SCREENSHOT and QUORVAN_RECORD (paths,
// checked when the host starts them), QUORVAN_HOLD (0, 1). An invalid value gets one line on
// `errors` and the default is kept.
HostSettings hostSettingsFromEnvironment(std::FILE* errors);

}  // namespace quorvan::host
