/*
 * Reads the font and encodes the text first, so that bad input ends with a message and status 1
 * before the emulated adapter is touched. It then sets the video mode, treats video memory as a
 * PixelBuffer and lets drawText draw into it, the sample on top and the code table below. The PNG
 * is saved last, from the machine that holds those pixels.
 */
#include "preview.h"

#include <quorvan.h>
#include <quorvan/machine.h>

#include <cstdio>

#include "code_page.h"
#include "conversion_error.h"
#include "file_bytes.h"
#include "font_image.h"
#include "reference_text.h"

namespace qvfont {

namespace {

constexpr uint16_t kMode = 0x101;  // 640 x 480, 256 colours
constexpr uint16_t kLinearFrameBuffer = 0x4000;
// Default palette: black ground, white ink, light and dark grey blends.
constexpr uint8_t kInkColor = 15, kDarkBlendColor = 7, kLightBlendColor = 8;
constexpr int kMargin = 8;

}  // namespace

int runPreview(const std::string& fontPath, size_t position, const std::string& pngPath, const std::string& text,
               const std::string& codePage) {
    FontImage font;
    std::string codes;
    try {
        codes = CodePage(codePage).encode(text);
        const std::vector<uint8_t> bytes = readInputFile(fontPath);
        if (position > bytes.size()) throw ConversionError("byte position " + std::to_string(position) + " lies beyond the end of the file");
        const std::vector<uint8_t> rest(bytes.begin() + static_cast<std::ptrdiff_t>(position), bytes.end());
        // Only the first font from `position` on is drawn; at(0) throws if the list is empty, and
        // the handler below reports that as well.
        font = parseFontFile(rest).at(0).image;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qvfont: %s: %s\n", fontPath.c_str(), e.what());
        return 1;
    }

    GETVBEVER();
    SETVESAMODE(kMode | kLinearFrameBuffer);
    QV_MODE_INFO* info = GETMODEINFO(kMode);
    SETPARAMS(static_cast<int16_t>(info->x_resolution), static_cast<int16_t>(info->y_resolution));
    CREATEVSEG();

    uint32_t size = 0;
    uint8_t* video = qv_machine_video_memory(&size);
    const int width = info->x_resolution, height = info->y_resolution, pitch = info->bytes_per_scan_line;
    if (!video || size < static_cast<uint32_t>(pitch) * height) {
        std::fprintf(stderr, "qvfont: the emulated adapter has no video memory for the preview\n");
        return 1;
    }
    const PixelBuffer screen{video, width, height, pitch};
    TextStyle style;
    style.color1 = kInkColor;
    style.color2 = kDarkBlendColor;
    style.color3 = kLightBlendColor;
    style.clipX1 = 0;
    style.clipX2 = width - 1;

    const int lineStep = font.cellHeight() + 4;
    int y = kMargin;
    drawText(screen, font, style, kMargin, y, codes);
    // Leaves one blank line before the table. That has 224 / 32 = 7 lines but stops where a whole
    // cell no longer fits: with 480 rows and cells 60 high, lines start at 136, 200, 264, 328 and
    // 392, while 456 is too low.
    y += 2 * lineStep;
    // Every code of the font, 32 to a line.
    for (int first = 32; first < 256 && y + font.cellHeight() <= height; first += 32, y += lineStep) {
        std::string line;
        for (int c = first; c < first + 32; ++c) line += static_cast<char>(c);
        drawText(screen, font, style, kMargin, y, line);
    }
    return qv_machine_save_png(pngPath.c_str()) ? 0 : 1;
}

}  // namespace qvfont
