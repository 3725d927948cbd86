// A fresh machine in 640 x 480 with the frame buffer mapped, and small helpers
// to look at the pixels the library wrote.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr uint32_t kFrameBytes = kWidth * kHeight;

// Starts a machine in VBE mode 101h (640 x 480, bytes per line 640) with the
// frame buffer as the video selector, and returns the frame buffer.
inline std::span<uint8_t> startDrawingMachine(int16_t width = kWidth, int16_t height = kHeight) {
    return startScreen(width, height);
}

// Offsets at which two equally long byte ranges differ.
inline std::vector<uint32_t> differingOffsets(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) out.push_back(static_cast<uint32_t>(i));
    return out;
}

inline uint32_t at(int x, int y) { return static_cast<uint32_t>(y * kWidth + x); }

// An Image or Sprite block: 16-bit width and height, then the pixels.
inline std::vector<uint8_t> makeBlock(int16_t width, int16_t height, std::span<const uint8_t> pixels = {}) {
    size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::vector<uint8_t> block(4 + count, 0);
    std::memcpy(block.data(), &width, 2);
    std::memcpy(block.data() + 2, &height, 2);
    if (!pixels.empty()) std::memcpy(block.data() + 4, pixels.data(), std::min(count, pixels.size()));
    return block;
}

inline int16_t blockWidth(const std::vector<uint8_t>& block) {
    int16_t v;
    std::memcpy(&v, block.data(), 2);
    return v;
}
inline int16_t blockHeight(const std::vector<uint8_t>& block) {
    int16_t v;
    std::memcpy(&v, block.data() + 2, 2);
    return v;
}

}  // namespace quorvan::testing

namespace quorvan::testing {

// Compares two byte ranges and names the first difference.
inline ::testing::AssertionResult sameBytes(std::span<const uint8_t> actual, std::span<const uint8_t> expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << actual.size() << " vs " << expected.size();
    size_t count = 0, first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i] && count++ == 0) first = i;
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " bytes differ, first at offset " << first << " (x " << first % kWidth
                                         << ", y " << first / kWidth << "): " << int(actual[first]) << " instead of "
                                         << int(expected[first]);
}

// What a sprite drawn at (x, y) and clipped to columns cx1..cx2-1 and lines
// cy1..cy2-1 makes of a 640-wide frame, pixel by pixel.
inline void referenceSprite(std::vector<uint8_t>& frame, int x, int y, const std::vector<uint8_t>& sprite, int cx1,
                            int cy1, int cx2, int cy2) {
    int w = blockWidth(sprite), h = blockHeight(sprite);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            uint8_t v = sprite[4 + size_t(j) * w + i];
            if (v != 0 && sx >= cx1 && sx < cx2 && sy >= cy1 && sy < cy2) frame[size_t(sy) * kWidth + sx] = v;
        }
}

}  // namespace quorvan::testing
