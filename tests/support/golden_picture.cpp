#include "support/golden_picture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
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
    std::fill(std::begin(remap), std::end(remap), -1);
    out.indices.reserve(s.indices.size());
    for (uint8_t index : s.indices) {
        if (remap[index] < 0) {
            remap[index] = static_cast<int>(out.palette.size());
            const emulated::Rgb& c = s.palette[index];
            out.palette.push_back({c.red, c.green, c.blue});
        }
        out.indices.push_back(static_cast<uint8_t>(remap[index]));
    }
    if (out.palette.empty()) out.palette.push_back({0, 0, 0});
    return out;
}

bool writeIndexedPng(const std::string& path, uint32_t width, uint32_t height, const Compact& image) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (uint32_t y = 0; y < height; ++y) png_write_row(png, image.indices.data() + size_t{y} * width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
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
