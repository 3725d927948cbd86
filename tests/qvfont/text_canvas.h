// A screen of 8-bit pixels that one-colour text is drawn into, the way a
// client draws it, and a readable first difference between two screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font_image.h"

namespace quorvan::testing {

inline constexpr int kCanvasWidth = 640, kCanvasHeight = 480;
inline constexpr uint8_t kBackground = 0x5A, kInkColor = 0xC3;

struct Canvas {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(kCanvasWidth) * kCanvasHeight, kBackground);
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * kCanvasWidth + x]; }
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kCanvasWidth + x]; }
};

// A string in the font's 8-bit codes, its first character's left edge at x
// and its top row at y, clipped to columns clipX1..clipX2 (both included).
struct TextRun {
    int x, y;
    std::string codes;
    int clipX1 = 0, clipX2 = kCanvasWidth - 1;
};

// One-colour text (value 1 in kInkColor) with character gap `gap`.
Canvas drawOneColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap);

// "" when equal; else the first differing pixel and the count.
std::string firstDifference(const Canvas& actual, const Canvas& expected);

}  // namespace quorvan::testing
