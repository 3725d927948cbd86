// Reading back what the capture writes: PNG files as libpng gives them
// untransformed, animated GIFs decoded with giflib and played onto a canvas
// of indices; scratch folders; and exact picture comparison that leaves the
// actual, expected and difference pictures behind on failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/snapshot.h"

namespace quorvan::testing {

struct PngFile {
    bool ok = false;
    std::string error;
    uint32_t width = 0, height = 0;
    int colorType = -1;                  // PNG_COLOR_TYPE_*
    int bitDepth = 0;
    std::vector<uint8_t> pixels;         // indices, or 3 or 4 bytes a pixel
    std::vector<emulated::Rgb> palette;  // PLTE entries
    std::vector<uint8_t> alpha;          // tRNS entries
};
PngFile readPngFile(const std::string& path);

// One frame of a GIF as a viewer shows it: the canvas after the frame is
// drawn, in indices, and the colour table of the frame.
struct GifFrame {
    std::vector<uint8_t> canvas;         // screen width * height
    emulated::ShownPalette colours{};    // the local table, or the global one
    bool localTable = false;
    bool transparent = false;            // a transparent frame (a long pause)
    uint32_t left = 0, top = 0, width = 0, height = 0;
    uint32_t startCs = 0;                // sum of the delays before it
    uint32_t delayCs = 0;
    int disposal = 0;
};

struct GifFile {
    bool ok = false;
    std::string error;
    uint32_t width = 0, height = 0;      // the logical screen
    emulated::ShownPalette global{};
    std::vector<GifFrame> frames;
    bool loops = false;                  // carries an application loop block
};
// `keepCanvases` false keeps only the last frame's canvas (long recordings).
GifFile readGifFile(const std::string& path, bool keepCanvases = true);

// The `width` x `height` top-left part of a canvas `canvasWidth` wide.
std::vector<uint8_t> cropCanvas(const std::vector<uint8_t>& canvas, uint32_t canvasWidth, uint32_t width,
                                uint32_t height);

// Compares two pictures of indices exactly; on a difference names the first
// one and writes name-actual.png, name-expected.png and name-diff.png to the
// test's temporary folder.
::testing::AssertionResult samePicture(const std::string& name, const std::vector<uint8_t>& actual,
                                       const std::vector<uint8_t>& expected, uint32_t width, uint32_t height,
                                       const emulated::ShownPalette& palette);

// A fresh folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path(const std::string& name = "") const { return path_ + "/" + name; }
    std::vector<std::string> names() const;  // sorted

private:
    std::string path_;
};

std::vector<uint8_t> fileContents(const std::string& path);
void writeFileContents(const std::string& path, const std::vector<uint8_t>& bytes);
bool fileExists(const std::string& path);

}  // namespace quorvan::testing
