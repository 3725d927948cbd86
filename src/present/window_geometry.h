// How the window shows a picture: a whole scale factor across, 320 x 200 and
// 640 x 400 stretched to 4:3 unless square pixels are asked for, nearest
// neighbour only. Shared by the window and whatever maps window points back
// to picture pixels.
#pragma once

#include <cstdint>
#include <string>

#include "present/window_settings.h"

namespace quorvan::present {

struct WindowGeometry {
    uint16_t pictureWidth = 0;
    uint16_t pictureHeight = 0;
    unsigned scale = 1;   // window pixels per picture pixel across
    uint32_t width = 0;   // window size in pixels
    uint32_t height = 0;
};

// True for the 16:10 pictures that a 4:3 monitor stretched.
bool shownAtFourToThree(uint16_t width, uint16_t height, bool squarePixels);

// The window for a picture on a desktop of the given usable size: the
// largest scale that fits (at least 1), or the chosen one if that fits. A
// chosen scale too large for the desktop is cut to the largest that fits,
// and `notice`, when given, gets the line that says so (it stays empty
// otherwise).
WindowGeometry windowGeometry(uint16_t width, uint16_t height, const WindowSettings& settings,
                              uint32_t desktopWidth, uint32_t desktopHeight, std::string* notice = nullptr);

// The picture line shown on window row `row`.
inline uint32_t pictureLineOfRow(const WindowGeometry& g, uint32_t row) {
    return static_cast<uint32_t>(uint64_t{row} * g.pictureHeight / g.height);
}

// The picture pixel under window point (x, y) of a window `windowWidth` x
// `windowHeight` large (the window manager may have resized it).
struct PicturePoint {
    int32_t x, y;
};
PicturePoint picturePointOf(const WindowGeometry& g, int32_t x, int32_t y, uint32_t windowWidth,
                            uint32_t windowHeight);

}  // namespace quorvan::present
