#include "present/window_geometry.h"

#include <algorithm>

namespace quorvan::present {

bool shownAtFourToThree(uint16_t width, uint16_t height, bool squarePixels) {
    return !squarePixels && width != 0 && uint32_t{height} * 8 == uint32_t{width} * 5;
}

WindowGeometry windowGeometry(uint16_t width, uint16_t height, const WindowSettings& settings,
                              uint32_t desktopWidth, uint32_t desktopHeight) {
    WindowGeometry g;
    g.pictureWidth = width;
    g.pictureHeight = height;
    bool stretched = shownAtFourToThree(width, height, settings.squarePixels);
    // Height of the picture on screen at scale 1.
    uint32_t shownHeight = stretched ? uint32_t{width} * 3 / 4 : height;
    unsigned scale = settings.scale;
    if (scale == 0) {
        scale = 1;
        while (uint64_t{width} * (scale + 1) <= desktopWidth && uint64_t{shownHeight} * (scale + 1) <= desktopHeight) {
            ++scale;
        }
    }
    g.scale = scale;
    g.width = uint32_t{width} * scale;
    g.height = shownHeight * scale;
    return g;
}

PicturePoint picturePointOf(const WindowGeometry& g, int32_t x, int32_t y, uint32_t windowWidth,
                            uint32_t windowHeight) {
    if (windowWidth == 0 || windowHeight == 0) return {0, 0};
    auto map = [](int32_t v, uint32_t window, uint16_t picture) {
        int64_t p = int64_t{v} * picture;
        // Floor division, so that points left of or above the window stay
        // outside the picture.
        int64_t q = p >= 0 ? p / window : -((-p + window - 1) / window);
        return static_cast<int32_t>(q);
    };
    return {map(x, windowWidth, g.pictureWidth), map(y, windowHeight, g.pictureHeight)};
}

}  // namespace quorvan::present
