#include "qvfont/text_canvas.h"

#include "reference_text.h"

namespace quorvan::testing {

Canvas drawOneColour(const qvfont::FontImage& font, const std::vector<TextRun>& runs, int gap) {
    Canvas canvas;
    const qvfont::PixelBuffer target{canvas.pixels.data(), kCanvasWidth, kCanvasHeight, kCanvasWidth};
    for (const TextRun& run : runs) {
        qvfont::TextStyle style;
        style.color1 = kInkColor;
        style.oneColor = true;
        style.gap = gap;
        style.clipX1 = run.clipX1;
        style.clipX2 = run.clipX2;
        qvfont::drawText(target, font, style, run.x, run.y, run.codes);
    }
    return canvas;
}

std::string firstDifference(const Canvas& actual, const Canvas& expected) {
    std::string first;
    int count = 0;
    for (int y = 0; y < kCanvasHeight; ++y) {
        for (int x = 0; x < kCanvasWidth; ++x) {
            if (actual.at(x, y) == expected.at(x, y)) continue;
            if (count++ == 0) {
                first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(actual.at(x, y)) +
                        ", expected " + std::to_string(expected.at(x, y));
            }
        }
    }
    return count == 0 ? "" : first + " (" + std::to_string(count) + " pixels differ)";
}

}  // namespace quorvan::testing
