// The canvas's words of a snapshot, in every build (the browser build's kernel
// tests run it too, where the conversion has a vector form): each index
// becomes the opaque RGBA word of its colour, for every size of picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "present/canvas_pixels.h"

namespace quorvan {
namespace {

TEST(CanvasRgba, EveryIndexBecomesItsOpaqueColourWord) {
    const uint32_t seed = 3012027;
    std::mt19937 random(seed);
    const uint16_t sizes[][2] = {{0, 0}, {1, 1}, {3, 5}, {7, 2}, {8, 1}, {9, 9}, {17, 3}, {320, 200}, {641, 3}};
    for (const auto& size : sizes) {
        emulated::Snapshot snapshot;
        snapshot.width = size[0];
        snapshot.height = size[1];
        snapshot.indices.resize(size_t{size[0]} * size[1]);
        for (uint8_t& index : snapshot.indices) index = static_cast<uint8_t>(random());
        for (emulated::Rgb& c : snapshot.palette)
            c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        // Words already there are replaced, however many.
        std::vector<uint32_t> canvas(7, 0x5A5A5A5Au);
        present::snapshotToRgba(snapshot, canvas);
        ASSERT_EQ(canvas.size(), snapshot.indices.size()) << size[0] << " x " << size[1];
        for (size_t i = 0; i < canvas.size(); ++i) {
            const emulated::Rgb& c = snapshot.palette[snapshot.indices[i]];
            const uint32_t expected = c.red | (c.green << 8) | (c.blue << 16) | 0xFF000000u;
            ASSERT_EQ(canvas[i], expected) << "seed " << seed << ", " << size[0] << " x " << size[1] << ", pixel " << i;
        }
    }
}

// Frames as the page shows them one after another: flat areas, runs that
// start and end anywhere, text-like stretches of few colours and noise, with
// a palette that stays, changes in one entry or changes altogether (the
// conversion may keep what it derived from colours that stay).
TEST(CanvasRgba, FramesOfRunsAndNoiseWithChangingPalettes) {
    const uint32_t seed = 3012028;
    std::mt19937 random(seed);
    emulated::Snapshot snapshot;
    snapshot.width = 640;
    snapshot.height = 480;
    snapshot.indices.resize(640 * 480);
    for (emulated::Rgb& c : snapshot.palette)
        c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
    std::vector<uint32_t> canvas;
    for (int frame = 0; frame < 24; ++frame) {
        const unsigned change = random() % 3;
        if (change == 1) snapshot.palette[random() % 256].green ^= static_cast<uint8_t>(1u << (random() % 8));
        if (change == 2)
            for (emulated::Rgb& c : snapshot.palette)
                c = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
        const unsigned noise = random() % 4;  // 0: noise everywhere
        for (size_t i = 0; i < snapshot.indices.size();) {
            const uint32_t longest = random() % 4 ? 90 : 3000;
            const size_t length = std::min<size_t>(snapshot.indices.size() - i, 1 + random() % longest);
            const uint8_t a = static_cast<uint8_t>(random()), b = static_cast<uint8_t>(random());
            const unsigned kind = noise == 0 ? 3 : random() % 4;
            for (size_t k = 0; k < length; ++k) {
                const uint8_t pick = kind == 0   ? a
                                     : kind == 1 ? (random() & 1 ? a : b)
                                     : kind == 2 ? static_cast<uint8_t>(a + random() % 4)
                                                 : static_cast<uint8_t>(random());
                snapshot.indices[i + k] = pick;
            }
            i += length;
        }
        present::snapshotToRgba(snapshot, canvas);
        ASSERT_EQ(canvas.size(), snapshot.indices.size());
        for (size_t i = 0; i < canvas.size(); ++i) {
            const emulated::Rgb& c = snapshot.palette[snapshot.indices[i]];
            const uint32_t expected = c.red | (c.green << 8) | (c.blue << 16) | 0xFF000000u;
            ASSERT_EQ(canvas[i], expected)
                << "seed " << seed << ", frame " << frame << ", palette change " << change << ", pixel " << i;
        }
    }
}

}  // namespace
}  // namespace quorvan
