// A screen of 8-bit pixels that text is drawn into by the library's WRTSTR2
// (one colour) or WRTSTR (three colours), the way a client draws it, and a
// readable first difference between two screens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "font_image.h"

namespace quorvan::testing {

inline constexpr int kCanvasWidth = 640, kCanvasHeight = 480;
inline constexpr uint8_t kBackground = 0x5A, kInkColor = 0xC3;
// Three-colour text: the dark (two-thirds) and light (one-third) blends.
inline constexpr uint8_t kDarkColor = 0xA1, kLightColor = 0x71;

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

// A fresh emulated PC in 640 x 480 with the screen filled with kBackground;
// its video memory, or null when the mode cannot be set.
uint8_t* startTextScreen();
Canvas screenCanvas(const uint8_t* video);
std::vector<uint8_t> lengthPrefixed(const std::string& text);

// The runs written with WRTSTR2 (value 1 in kInkColor) in the current font,
// with character gap `gap`.
void writeOneColour(const std::vector<TextRun>& runs, int gap);

// The font registered from memory on a fresh screen and the runs written
// with WRTSTR2.
Canvas drawOneColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap);

// The same with WRTSTR: ink in kInkColor, blends in kDarkColor and kLightColor.
void writeThreeColour(const std::vector<TextRun>& runs, int gap);
Canvas drawThreeColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap);

// "" when equal; else the first differing pixel and the count.
std::string firstDifference(const Canvas& actual, const Canvas& expected);

}  // namespace quorvan::testing
