// How the window shows the picture, as the host's settings choose it.
#pragma once

namespace quorvan::present {

struct WindowSettings {
    unsigned scale = 0;           // whole factor; 0 picks the largest that fits the desktop
    bool squarePixels = false;    // 320 x 200 and 640 x 400 at 4:3 unless set
};

}  // namespace quorvan::present
