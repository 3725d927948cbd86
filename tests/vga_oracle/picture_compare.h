// DOSBox's screenshot against the emulated monitor's picture, pixel for
// pixel. Where one is an integer multiple of the other in width or height
// (DOSBox doubling a line or a pixel) the smaller is compared as repeated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/golden_files.h"

namespace quorvan::oracle {

struct RgbPicture {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

RgbPicture fromPng(const testing::PngPicture& png);

// "" when they agree; else what differs, with the two pictures and a
// difference picture (differences red over the dimmed emulated picture)
// written as <prefix>-dosbox.png, <prefix>-emulated.png, <prefix>-difference.png.
// `fiveBitRedBlue`: DOSBox's picture keeps only five bits of red and blue (its
// `vgaonly` machine draws into a 5-6-5 surface), so those compare as five.
std::string comparePictures(const RgbPicture& dosbox, const RgbPicture& emulated, const std::string& prefix,
                            bool fiveBitRedBlue = false);

}  // namespace quorvan::oracle
