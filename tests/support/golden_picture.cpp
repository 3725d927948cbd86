#include "support/golden_picture.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/emulated/scanout.h"

namespace quorvan::testing {

namespace {

struct Indexed {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> indices;
    std::vector<emulated::Rgb> palette;
};

struct RgbImage {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

// Only the entries the picture uses go into the PNG palette, so golden
// files stay small.
Indexed compact(const emulated::Snapshot& s) {
    Indexed out;
    out.width = s.width;
    out.height = s.height;
    int remap[256];
    std::fill(std::begin(remap), std::end(remap), -1);
    out.indices.reserve(s.indices.size());
    for (uint8_t index : s.indices) {
        if (remap[index] < 0) {
            remap[index] = static_cast<int>(out.palette.size());
            out.palette.push_back(s.palette[index]);
        }
        out.indices.push_back(static_cast<uint8_t>(remap[index]));
    }
    return out;
}

bool writeIndexedPng(const std::string& path, const Indexed& image) {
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
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> colors;
    for (const emulated::Rgb& c : image.palette) colors.push_back({c.red, c.green, c.blue});
    if (colors.empty()) colors.push_back({0, 0, 0});
    png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) {
        png_write_row(png, image.indices.data() + size_t{y} * image.width);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool writeRgbPng(const std::string& path, const RgbImage& image) {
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
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < image.height; ++y) png_write_row(png, image.rgb.data() + size_t{y} * image.width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// Any PNG as 8-bit RGB; false when it cannot be read.
bool readPng(const std::string& path, RgbImage& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

RgbImage toRgb(const Indexed& image) {
    RgbImage out{image.width, image.height, {}};
    out.rgb.reserve(image.indices.size() * 3);
    for (uint8_t index : image.indices) {
        const emulated::Rgb& c = image.palette[index];
        out.rgb.insert(out.rgb.end(), {c.red, c.green, c.blue});
    }
    return out;
}

std::string outputDirectory() {
    const char* dir = std::getenv("QUORVAN_GOLDEN_OUT");
    std::string path = dir && *dir ? std::string(dir) : ::testing::TempDir();
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace

std::string compareWithGolden(emulated::EmulatedPc& pc, const std::string& name) {
    emulated::Snapshot snapshot;
    emulated::takeSnapshot(pc, snapshot);
    Indexed actual = compact(snapshot);
    std::string goldenPath = std::string(QUORVAN_SOURCE_DIR) + "/tests/golden/" + name + ".png";

    const char* update = std::getenv("QUORVAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        if (!writeIndexedPng(goldenPath, actual)) return "cannot write " + goldenPath;
        return {};
    }

    RgbImage shown = toRgb(actual);
    RgbImage expected;
    std::string problem;
    if (!readPng(goldenPath, expected)) {
        problem = "no golden picture " + goldenPath + " (QUORVAN_UPDATE_GOLDEN=1 writes it)";
    } else if (expected.width != shown.width || expected.height != shown.height) {
        problem = "size " + std::to_string(shown.width) + " x " + std::to_string(shown.height) + ", golden " +
                  std::to_string(expected.width) + " x " + std::to_string(expected.height);
    } else {
        size_t mismatches = 0;
        RgbImage difference = expected;
        for (size_t i = 0; i < size_t{shown.width} * shown.height; ++i) {
            uint8_t* d = &difference.rgb[i * 3];
            bool same = std::equal(&shown.rgb[i * 3], &shown.rgb[i * 3] + 3, &expected.rgb[i * 3]);
            if (same) {
                for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(d[k] / 4);
                continue;
            }
            if (mismatches++ == 0) {
                char text[160];
                std::snprintf(text, sizeof text, "first difference at (%zu, %zu): %02X%02X%02X, golden %02X%02X%02X",
                              i % shown.width, i / shown.width, shown.rgb[i * 3], shown.rgb[i * 3 + 1],
                              shown.rgb[i * 3 + 2], expected.rgb[i * 3], expected.rgb[i * 3 + 1],
                              expected.rgb[i * 3 + 2]);
                problem = text;
            }
            d[0] = 255;
            d[1] = 0;
            d[2] = 0;
        }
        if (mismatches == 0) return {};
        problem += " (" + std::to_string(mismatches) + " pixels differ)";
        writeRgbPng(outputDirectory() + name + "-difference.png", difference);
    }
    std::string out = outputDirectory();
    writeIndexedPng(out + name + "-actual.png", actual);
    std::error_code ignored;
    std::filesystem::copy_file(goldenPath, out + name + "-expected.png",
                               std::filesystem::copy_options::overwrite_existing, ignored);
    return name + ": " + problem + "; pictures in " + out;
}

}  // namespace quorvan::testing
