// The canvas's words of a snapshot, in every build (the browser build's kernel
// tests run it too, where the conversion has a vector form): each index
// becomes the opaque RGBA word of its colour, for every size of picture.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvan
