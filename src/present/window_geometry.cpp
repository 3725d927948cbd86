#include "present/window_geometry.h"

#include <algorithm>
#include <cstdio>

namespace quorvan::present {

bool shownAtFourToThree(uint16_t width, uint16_t height, bool squarePixels) {
    // 16:10 pictures (320 x 200, 640 x 400) and the 9-dot text screen's
    // 720 x 400 filled a 4:3 monitor.
    return !squarePixels && width != 0 &&
           (uint32_t{height} * 8 == uint32_t{width} * 5 || uint32_t{height} * 9 == uint32_t{width} * 5);
}

WindowGeometry windowGeometry(uint16_t width, uint16_t height, const WindowSettings& settings,
                              uint32_t desktopWidth, uint32_t desktopHeight, std::string* notice) {
    WindowGeometry g;
    g.pictureWidth = width;
    g.pictureHeight = height;
    bool stretched = shownAtFourToThree(width, height, settings.squarePixels);
    // Height of the picture on screen at scale 1.
    uint32_t shownHeight = stretched ? uint32_t{width} * 3 / 4 : height;
    unsigned fits = 1;
    while (uint64_t{width} * (fits + 1) <= desktopWidth && uint64_t{shownHeight} * (fits + 1) <= desktopHeight) {
        ++fits;
    }
    unsigned scale = settings.scale == 0 ? fits : settings.scale;
    if (scale > fits) {
        // A window larger than the desktop shows only a part of the picture
        // and takes memory for all of it.
        if (notice) {
            char line[200];
            std::snprintf(line, sizeof line,
                          "QUORVAN: QUORVAN_SCALE=%u makes a %llu x %llu window, larger than the %u x %u desktop; "
                          "using %u.",
                          scale, static_cast<unsigned long long>(uint64_t{width} * scale),
                          static_cast<unsigned long long>(uint64_t{shownHeight} * scale), desktopWidth,
                          desktopHeight, fits);
            *notice = line;
        }
        scale = fits;
    } else if (notice) {
        notice->clear();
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
