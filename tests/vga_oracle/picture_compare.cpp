/*
 * Brings two pictures to a common size by repeating pixels, then compares them and describes the
 * result in one string, empty for agreement. The common size takes the larger width and the larger
 * height separately, so each picture may be the one enlarged in one direction. Files are written
 * only when the sizes do not fit or pixels differ.
 */
#include "picture_compare.h"

#include <algorithm>

namespace quorvan::oracle {

namespace {

std::string size(const RgbPicture& p) { return std::to_string(p.width) + " x " + std::to_string(p.height); }

// The factor from `small` to `large`, or 0 when it is not a whole one.
uint32_t factor(uint32_t large, uint32_t small) { return small && large % small == 0 ? large / small : 0; }

// Each output pixel takes the source pixel at its coordinates divided by the factors, rounded
// down: with `fx` 2, columns 4 and 5 both come from column 2. Both factors must be nonzero.
RgbPicture scaled(const RgbPicture& p, uint32_t fx, uint32_t fy) {
    RgbPicture out{p.width * fx, p.height * fy, {}};
    out.rgb.resize(size_t{out.width} * out.height * 3);
    for (uint32_t y = 0; y < out.height; ++y) {
        for (uint32_t x = 0; x < out.width; ++x) {
            std::copy_n(&p.rgb[(size_t{y / fy} * p.width + x / fx) * 3], 3, &out.rgb[(size_t{y} * out.width + x) * 3]);
        }
    }
    return out;
}

std::string colour(const uint8_t* c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")";
}

}  // namespace

// Pixels are appended row by row with no padding, the layout that the index arithmetic on `rgb`
// relies on.
RgbPicture fromPng(const testing::PngPicture& png) {
    RgbPicture out{png.width, png.height, {}};
    out.rgb.reserve(size_t{png.width} * png.height * 3);
    for (size_t i = 0; i < size_t{png.width} * png.height; ++i) {
        auto c = png.colourAt(i);
        out.rgb.insert(out.rgb.end(), c.begin(), c.end());
    }
    return out;
}

std::string comparePictures(const RgbPicture& dosbox, const RgbPicture& emulated, const std::string& prefix,
                            bool fiveBitRedBlue) {
    // 320 x 400 against 640 x 200 is compared at 640 x 400, with factors 2 and 1 for the first and
    // 1 and 2 for the second.
    uint32_t width = std::max(dosbox.width, emulated.width), height = std::max(dosbox.height, emulated.height);
    uint32_t dx = factor(width, dosbox.width), dy = factor(height, dosbox.height);
    uint32_t ex = factor(width, emulated.width), ey = factor(height, emulated.height);
    // 640 against 720 leaves a remainder and ends here, as does a picture with no width or height.
    // The files then show both at their own sizes.
    if (!dx || !dy || !ex || !ey) {
        testing::writeRgbPngFile(prefix + "-dosbox.png", dosbox.width, dosbox.height, dosbox.rgb);
        testing::writeRgbPngFile(prefix + "-emulated.png", emulated.width, emulated.height, emulated.rgb);
        return "DOSBox shows " + size(dosbox) + ", the emulated monitor " + size(emulated) + " (pictures in " + prefix +
               "-*.png)";
    }
    RgbPicture a = scaled(dosbox, dx, dy), b = scaled(emulated, ex, ey);
    size_t differing = 0, first = 0;
    RgbPicture difference{width, height, std::vector<uint8_t>(b.rgb.size())};
    for (size_t i = 0; i < size_t{width} * height; ++i) {
        const uint8_t* p = &a.rgb[i * 3];
        const uint8_t* q = &b.rgb[i * 3];
        // Dropping three bits makes 248 and 255 equal (both 31) but keeps 247 (30) apart; green is
        // compared in full.
        const unsigned drop = fiveBitRedBlue ? 3 : 0;
        bool same = (p[0] >> drop) == (q[0] >> drop) && p[1] == q[1] && (p[2] >> drop) == (q[2] >> drop);
        // Every pixel is dimmed to a quarter, 200 becoming 50, before a differing one gets full
        // red.
        for (int k = 0; k < 3; ++k) difference.rgb[i * 3 + k] = static_cast<uint8_t>(b.rgb[i * 3 + k] / 4);
        if (same) continue;
        // Only the first difference finds the old count at 0, so `first` keeps the earliest pixel
        // in row order.
        if (differing++ == 0) first = i;
        difference.rgb[i * 3] = 255;
    }
    if (!differing) return "";
    testing::writeRgbPngFile(prefix + "-dosbox.png", a.width, a.height, a.rgb);
    testing::writeRgbPngFile(prefix + "-emulated.png", b.width, b.height, b.rgb);
    testing::writeRgbPngFile(prefix + "-difference.png", width, height, difference.rgb);
    // The position refers to the common size: pixel 1285 at width 640 is (5, 2), which in a
    // picture doubled both ways came from (2, 1).
    uint32_t x = static_cast<uint32_t>(first % width), y = static_cast<uint32_t>(first / width);
    return std::to_string(differing) + " of " + std::to_string(size_t{width} * height) + " pixels differ (compared at " +
           std::to_string(width) + " x " + std::to_string(height) + "; DOSBox " + size(dosbox) + ", emulated " +
           size(emulated) + "); the first at (" + std::to_string(x) + ", " + std::to_string(y) + "): DOSBox " +
           colour(&a.rgb[first * 3]) + ", emulated " + colour(&b.rgb[first * 3]) + "; pictures in " + prefix + "-*.png";
}

}  // namespace quorvan::oracle
