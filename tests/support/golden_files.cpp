/*
 * Decodes PNG files into plain pixel arrays, writes such arrays as PNG, and decides whether two
 * picture files match. A comparison reads both files through readPngPicture, stops at the first
 * kind of difference it finds (size, then palette, then pixels) and hands the decoded pictures to
 * writeFailure, which uses writeRgbPngFile for the difference picture. libpng reports errors by
 * longjmp, so the reader and the writer each set a jump target before doing any input or output
 * and release libpng's structures there.
 */
#include "support/golden_files.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace quorvan::testing {

// An indexed picture holds one byte a pixel and an RGB one three, so pixel 5 is pixels[5] or
// pixels[15] to pixels[17]. An index past the end of the palette gives black instead of reading
// outside the vector; i itself is not checked.
std::array<uint8_t, 3> PngPicture::colourAt(size_t i) const {
    if (!indexed) return {pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]};
    return pixels[i] < palette.size() ? palette[pixels[i]] : std::array<uint8_t, 3>{0, 0, 0};
}

namespace {

// Closes the file on every return from the reader. An error jump lands in the same function while
// this object is still alive, so that path closes it too.
struct File {
    std::FILE* f;
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

bool readPngPicture(const std::string& path, PngPicture& picture, std::string& error) {
    File file{std::fopen(path.c_str(), "rb")};
    if (!file.f) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = "libpng cannot start";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        error = path + " is not a readable PNG";
        return false;
    }
    png_init_io(png, file.f);
    png_read_info(png, info);
    // Drops whatever the caller's picture held: the palette is appended to below and would
    // otherwise grow from call to call.
    picture = PngPicture{};
    picture.width = png_get_image_width(png, info);
    picture.height = png_get_image_height(png, info);
    const int type = png_get_color_type(png, info);
    picture.indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (picture.indexed) {
        png_set_packing(png);  // indices of fewer bits become bytes
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &entries, &count);
        for (int i = 0; i < count; ++i) picture.palette.push_back({entries[i].red, entries[i].green, entries[i].blue});
    } else {
        // Brings grey, low-depth, 16-bit and transparent forms to 8-bit RGB, the three bytes a
        // pixel that colourAt expects. Alpha is dropped and 16-bit samples lose their low byte, so
        // neither takes part in a comparison.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_strip_alpha(png);
        png_set_gray_to_rgb(png);
    }
    // An interlaced file takes seven passes over the same rows, each filling in more pixels; other
    // files take one. This has to be set up before png_read_update_info.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The size of a converted row, not of a stored one: at width 10 it is 10 bytes for indices and
    // 30 for RGB.
    const size_t rowBytes = png_get_rowbytes(png, info);
    picture.pixels.resize(rowBytes * picture.height);
    // Row by row into the caller's picture: a file cut short jumps back to
    // the setjmp above, and nothing local must be left to free then.
    for (int pass = 0; pass < passes; ++pass) {
        for (uint32_t y = 0; y < picture.height; ++y) png_read_row(png, picture.pixels.data() + y * rowBytes, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writePngFile(const std::string& path, const PngRows& picture) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp runs only once both structures exist. A later libpng error comes back here with a
    // nonzero value and takes the same cleanup, leaving a partial file at the path.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) png_set_PLTE(png, info, picture.palette.data(), int(picture.palette.size()));
    if (!picture.alpha.empty()) png_set_tRNS(png, info, picture.alpha.data(), int(picture.alpha.size()), nullptr);
    if (picture.compressionLevel >= 0) png_set_compression_level(png, picture.compressionLevel);
    png_write_info(png, info);
    // Every row must have the same length, padding bits included: ten pixels at depth 1 take 2
    // bytes. A height of zero does not get this far, because png_set_IHDR rejects it through the
    // error jump.
    const size_t rowBytes = picture.rows.size() / picture.height;
    for (uint32_t y = 0; y < picture.height; ++y) png_write_row(png, picture.rows.data() + y * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may be written only by fclose, so its result decides success too.
    return std::fclose(f) == 0;
}

bool writeRgbPngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    PngRows picture;
    picture.width = width;
    picture.height = height;
    // rgb must hold at least width * height * 3 bytes; any beyond that are ignored. Widening to
    // size_t first keeps the product from wrapping at 32 bits.
    picture.rows.assign(rgb.begin(), rgb.begin() + static_cast<ptrdiff_t>(size_t{width} * height * 3));
    return writePngFile(path, picture);
}

namespace {

std::string pixelText(const PngPicture& p, size_t i) {
    const auto c = p.colourAt(i);
    char text[64];
    if (p.indexed) std::snprintf(text, sizeof text, "index %u (%u, %u, %u)", p.pixels[i], c[0], c[1], c[2]);
    else std::snprintf(text, sizeof text, "(%u, %u, %u)", c[0], c[1], c[2]);
    return text;
}

// The three pictures of a mismatch; returns where they went.
std::string writeFailure(const std::string& actualPath, const std::string& goldenPath, const PngPicture& actual,
                         const PngPicture& expected, const std::string& failureDir, const std::string& name) {
    namespace fs = std::filesystem;
    // Filesystem errors go into ec instead of being thrown, so the mismatch is still reported when
    // a copy fails.
    std::error_code ec;
    fs::create_directories(failureDir, ec);
    const std::string base = (fs::path(failureDir) / name).string();
    fs::copy_file(actualPath, base + "-actual.png", fs::copy_options::overwrite_existing, ec);
    fs::copy_file(goldenPath, base + "-expected.png", fs::copy_options::overwrite_existing, ec);
    if (actual.width == expected.width && actual.height == expected.height) {
        const size_t n = static_cast<size_t>(actual.width) * actual.height;
        std::vector<uint8_t> rgb(3 * n);
        for (size_t i = 0; i < n; ++i) {
            // This also runs when the palettes differ, so equal indices are not enough and the
            // colours are compared too. The index test in turn catches two palette entries of the
            // same colour.
            const bool same = actual.colourAt(i) == expected.colourAt(i) &&
                              (!actual.indexed || !expected.indexed || actual.pixels[i] == expected.pixels[i]);
            const auto c = actual.colourAt(i);
            rgb[3 * i] = same ? static_cast<uint8_t>(c[0] / 4) : 255;
            rgb[3 * i + 1] = same ? static_cast<uint8_t>(c[1] / 4) : 0;
            rgb[3 * i + 2] = same ? static_cast<uint8_t>(c[2] / 4) : 0;
        }
        writeRgbPngFile(base + "-difference.png", actual.width, actual.height, rgb);
    }
    return base + "-{actual,expected,difference}.png";
}

}  // namespace

std::string compareWithGoldenFile(const std::string& actualPath, const std::string& goldenPath, const std::string& failureDir,
                              const std::string& name) {
    PngPicture actual, expected;
    std::string error;
    // The actual picture is decoded before the update branch, so an unreadable one cannot replace
    // the golden file.
    if (!readPngPicture(actualPath, actual, error)) return error;
    const char* update = std::getenv("QUORVAN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(goldenPath).parent_path(), ec);
        std::filesystem::copy_file(actualPath, goldenPath, std::filesystem::copy_options::overwrite_existing, ec);
        return ec ? "cannot update " + goldenPath + ": " + ec.message() : "";
    }
    if (!readPngPicture(goldenPath, expected, error)) return error + " (QUORVAN_UPDATE_GOLDEN=1 makes it)";

    std::string difference;
    // Sizes come first because the pixel loop below uses the actual picture's dimensions to index
    // both pictures.
    if (actual.width != expected.width || actual.height != expected.height) {
        difference = "size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", expected " +
                     std::to_string(expected.width) + " x " + std::to_string(expected.height);
    } else if (actual.indexed && expected.indexed && actual.palette != expected.palette) {
        // Stops at the first unequal entry or at the end of the shorter palette: 16 entries
        // against the same 16 plus one more gives 16.
        size_t k = 0;
        while (k < actual.palette.size() && k < expected.palette.size() && actual.palette[k] == expected.palette[k]) ++k;
        difference = "palette differs from entry " + std::to_string(k) + " (" + std::to_string(actual.palette.size()) +
                     " entries, expected " + std::to_string(expected.palette.size()) + ")";
    }
    size_t count = 0, first = 0;
    if (difference.empty()) {
        for (size_t i = 0; i < static_cast<size_t>(actual.width) * actual.height; ++i) {
            // Two indexed pictures compare index for index; an RGB one (a
            // program that writes RGB, an RGB golden file) colour for colour.
            const bool same = actual.indexed && expected.indexed ? actual.pixels[i] == expected.pixels[i]
                                                                 : actual.colourAt(i) == expected.colourAt(i);
            if (same) continue;
            if (count++ == 0) first = i;
        }
        if (count == 0) return "";
        // Turns the pixel number back into column and row: at width 640, pixel 1930 is (10, 3).
        difference = std::to_string(count) + " pixels differ, the first at (" + std::to_string(first % actual.width) + ", " +
                     std::to_string(first / actual.width) + "): " + pixelText(actual, first) + ", expected " +
                     pixelText(expected, first);
    }
    const char* out = std::getenv("QUORVAN_GOLDEN_OUT");
    const std::string dir = out && *out ? std::string(out) : failureDir;
    return name + ": " + difference + "; see " + writeFailure(actualPath, goldenPath, actual, expected, dir, name);
}

}  // namespace quorvan::testing
