/*
 * Takes a snapshot of the emulated screen, reduces it to the palette entries in use, writes that
 * as a temporary indexed PNG and hands the file to the golden-file comparison. Because indexed
 * pictures are compared by index and palette entry, the renumbering has to give the same result
 * for equal pictures whatever palette slots the program chose.
 */
#include "support/golden_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/emulated/scanout.h"
#include "support/golden_files.h"

namespace quorvan::testing {

namespace {

// The picture's indices renumbered in order of first use, with the palette
// of the entries used: the same picture always gives the same file.
struct Compact {
    std::vector<uint8_t> indices;
    std::vector<png_color> palette;
};

Compact compact(const emulated::Snapshot& s) {
    Compact out;
    int remap[256];
    // -1 marks an index not met yet; 256 entries cover every uint8_t value.
    std::fill(std::begin(remap), std::end(remap), -1);
    out.indices.reserve(s.indices.size());
    for (uint8_t index : s.indices) {
        if (remap[index] < 0) {
            // The palette size before the push is the new number: indices 7, 7, 3 become 0, 0, 1.
            remap[index] = static_cast<int>(out.palette.size());
            const emulated::Rgb& c = s.palette[index];
            out.palette.push_back({c.red, c.green, c.blue});
        }
        out.indices.push_back(static_cast<uint8_t>(remap[index]));
    }
    // A picture without pixels uses no colour, but an indexed PNG must have at least one palette
    // entry.
    if (out.palette.empty()) out.palette.push_back({0, 0, 0});
    return out;
}

bool writeIndexedPng(const std::string& path, uint32_t width, uint32_t height, Compact image) {
    PngRows picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_PALETTE;
    // One byte per index already matches the default depth of 8, so the rows need no packing.
    picture.rows = std::move(image.indices);
    picture.palette = std::move(image.palette);
    picture.compressionLevel = 9;
    return writePngFile(path, picture);
}

}  // namespace

std::string compareWithGolden(emulated::EmulatedPc& pc, const std::string& name) {
    emulated::Snapshot snapshot;
    emulated::takeSnapshot(pc, snapshot);
    std::string actual = ::testing::TempDir() + "quorvan-" + name + ".png";
    if (!writeIndexedPng(actual, snapshot.width, snapshot.height, compact(snapshot))) return "cannot write " + actual;
    std::string result = compareWithGoldenFile(actual, std::string(QUORVAN_SOURCE_DIR) + "/tests/golden/" + name + ".png",
                                               ::testing::TempDir() + "quorvan-golden", name);
    std::remove(actual.c_str());
    return result;
}

}  // namespace quorvan::testing
