// The host's settings, read from the environment when the library loads.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quorvan::host {

struct WindowSettings {
    unsigned scale = 0;           // whole factor; 0 picks the largest that fits the desktop
    bool squarePixels = false;    // 320 x 200 and 640 x 400 at 4:3 unless set
};

struct HostSettings {
    bool window = false;          // QUORVAN_DISPLAY=window
    WindowSettings windowSettings;
};

// Reads QUORVAN_DISPLAY (headless, window), QUORVAN_SCALE (1 to 16) and
// QUORVAN_ASPECT (4:3, square). An invalid value gets one line on `errors`
// and the default is kept.
HostSettings hostSettingsFromEnvironment(std::FILE* errors);

}  // namespace quorvan::host
