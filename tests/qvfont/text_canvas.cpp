/*
 * Draws text through the library on an emulated screen and returns the pixels for comparison. A
 * draw starts a fresh screen, registers the font, sets gap and colours, then sets the clip and
 * writes a length-prefixed string for each run, and copies the video memory at the end. Font,
 * mode, colours and clip are state inside the library, so the two write functions need a screen
 * and a font set up beforehand, while the two draw functions do that themselves.
 */
#include "qvfont/text_canvas.h"

#include <algorithm>
#include <cstring>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {

// The count goes into one byte, so a text may have at most 255 codes. "ABC" becomes 3, 'A', 'B',
// 'C'.
std::vector<uint8_t> lengthPrefixed(const std::string& text) {
    std::vector<uint8_t> s(text.size() + 1);
    s[0] = static_cast<uint8_t>(text.size());
    std::copy(text.begin(), text.end(), s.begin() + 1);
    return s;
}

uint8_t* startTextScreen() {
    std::span<uint8_t> memory = startScreen(kCanvasWidth, kCanvasHeight);
    uint8_t* video = memory.data();
    // Rows must follow each other without padding, because the fill below and screenCanvas treat
    // the screen as one block of 307200 bytes.
    if (!video || state().bytesPerLine != static_cast<uint32_t>(kCanvasWidth) ||
        memory.size() < static_cast<size_t>(kCanvasWidth) * kCanvasHeight) {
        return nullptr;
    }
    std::fill(video, video + static_cast<size_t>(kCanvasWidth) * kCanvasHeight, kBackground);
    return video;
}

Canvas screenCanvas(const uint8_t* video) {
    Canvas canvas;
    std::memcpy(canvas.pixels.data(), video, canvas.pixels.size());
    return canvas;
}

namespace {

void writeRuns(const std::vector<TextRun>& runs, int gap, bool threeColours) {
    SETFONTMODE(static_cast<uint8_t>(gap));
    if (threeColours) SETFCOL(kInkColor, kDarkColor, kLightColor);
    else SETFCOL(kInkColor, kInkColor ^ 1, kInkColor ^ 2);
    for (const TextRun& run : runs) {
        // Text clips to clipX1..clipX2 with the right edge included.
        SETCLIP(static_cast<int16_t>(run.clipX1), 0, static_cast<int16_t>(run.clipX2), kCanvasHeight);
        const auto text = lengthPrefixed(run.codes);
        if (threeColours) WRTSTR(static_cast<int16_t>(run.x), static_cast<int16_t>(run.y), text.data());
        else WRTSTR2(static_cast<int16_t>(run.x), static_cast<int16_t>(run.y), text.data());
    }
}

Canvas drawRuns(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap, bool threeColours) {
    uint8_t* video = startTextScreen();
    // An empty Canvas is plain background, so a comparison with drawn text fails.
    if (!video) return {};
    const std::vector<uint8_t> block = font.bytes();  // used in place while drawing
    REGISTERFONT(block.data());
    writeRuns(runs, gap, threeColours);
    return screenCanvas(video);
}

}  // namespace

void writeOneColour(const std::vector<TextRun>& runs, int gap) { writeRuns(runs, gap, false); }
void writeThreeColour(const std::vector<TextRun>& runs, int gap) { writeRuns(runs, gap, true); }

Canvas drawOneColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap) {
    return drawRuns(font, runs, gap, false);
}

Canvas drawThreeColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap) {
    return drawRuns(font, runs, gap, true);
}

std::string firstDifference(const Canvas& actual, const Canvas& expected) {
    std::string first;
    int count = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
            if (actual.at(x, y) == expected.at(x, y)) continue;
            // The scan goes row by row, so the pixel reported is the leftmost of the topmost
            // differing row.
            if (count++ == 0) {
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(actual.at(x, y)) +
                        ", expected " + std::to_string(expected.at(x, y));
            }
        }
    }
    return count == 0 ? "" : first + " (" + std::to_string(count) + " pixels differ)";
}

}  // namespace quorvan::testing
