// The GIF stream's image data: a frame with the pixels of the frame before
// repeats its compressed data, whatever its colours or the shape of its
// rectangle, and the file plays every frame as it was given.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "present/capture_files.h"
#include "present/gif_stream.h"

namespace quorvan::testing {
namespace {

emulated::ShownPalette palette(uint8_t seed) {
    emulated::ShownPalette p{};
    for (unsigned i = 0; i < 256; ++i) p[i] = {uint8_t(i * seed), uint8_t(i + seed), uint8_t(255 - i)};
    return p;
}

TEST(GifStream, RepeatedPixelsPlayAsGivenUnderEveryPaletteAndShape) {
    std::mt19937 rng(5);
    std::vector<uint8_t> first(32), second(32);
    for (auto& v : first) v = uint8_t(rng());
    for (auto& v : second) v = uint8_t(rng() % 4);
    struct Step {
        present::Rect rect;
        const std::vector<uint8_t>* pixels;
        uint8_t colours;
    };
    // The same pixels under new colours, then in a rectangle of another
    // shape, then others, then the first again.
    const std::vector<Step> steps{{{0, 0, 8, 4}, &first, 1},  {{0, 0, 8, 4}, &first, 2}, {{0, 0, 4, 8}, &first, 2},
                                  {{4, 2, 4, 8}, &first, 3},  {{0, 0, 8, 4}, &second, 3}, {{0, 0, 8, 4}, &first, 1},
                                  {{0, 0, 8, 4}, &first, 1}};
    ScratchFolder folder;
    const std::string path = folder.path("stream.gif");
    present::GifStream stream;
    std::string error;
    ASSERT_TRUE(stream.open(path, false, error)) << error;
    for (size_t k = 0; k < steps.size(); ++k) {
        present::RecordedFrame frame{steps[k].rect, *steps[k].pixels, palette(steps[k].colours),
                                     uint64_t(k) * 1'000'000'000};
        ASSERT_TRUE(stream.add(frame)) << stream.failure();
    }
    ASSERT_TRUE(stream.close(steps.size() * 1'000'000'000ull, error)) << error;

    const GifFile gif = readGifFile(path);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), steps.size());
    ASSERT_EQ(gif.width, 8u);
    ASSERT_EQ(gif.height, 10u);
    std::vector<uint8_t> canvas(size_t{gif.width} * gif.height, 0);
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        for (uint32_t y = 0; y < s.rect.height; ++y) {
            for (uint32_t x = 0; x < s.rect.width; ++x) {
                canvas[size_t{s.rect.y + y} * gif.width + s.rect.x + x] = (*s.pixels)[size_t{y} * s.rect.width + x];
            }
        }
        const GifFrame& f = gif.frames[k];
        EXPECT_EQ((present::Rect{f.left, f.top, f.width, f.height}), s.rect) << "frame " << k;
        EXPECT_TRUE(f.colours == palette(s.colours)) << "frame " << k;
        EXPECT_TRUE(samePicture("GifStream-frame" + std::to_string(k), f.canvas, canvas, gif.width, gif.height,
                                f.colours));
    }
}

}  // namespace
}  // namespace quorvan::testing
