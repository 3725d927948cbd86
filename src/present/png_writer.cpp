#include "present/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <functional>
#include <vector>

#include "platform/emulated/pixel_formats.h"
#include "present/pending_file.h"

namespace quorvan::present {

namespace {

void onPngError(png_structp png, png_const_charp message) {
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    if (error) *error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Bytes go through the pending file, which keeps the cause of a failed
// write ("No space left on device") for the message.
void writeToFile(png_structp png, png_bytep bytes, png_size_t count) {
    auto* file = static_cast<PendingFile*>(png_get_io_ptr(png));
    if (!file->write(bytes, count)) png_error(png, file->failure());
}

void flushFile(png_structp png) {
    auto* file = static_cast<PendingFile*>(png_get_io_ptr(png));
    if (!file->flush()) png_error(png, file->failure());
}

struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    // Sets the chunks that come before the pixels (palette, transparency).
    std::function<void(png_structp, png_infop)> describe;
    // Line y, ready for libpng.
    std::function<const uint8_t*(uint32_t)> line;
};

// libpng's state lives apart from the C++ objects, so that the long jump of
// an error crosses no destructor.
bool writeRows(PendingFile& file, const PngLayout& layout, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &file, writeToFile, flushFile);
    // Screen pictures are flat colour and lines much like the line above:
    // the "up" filter and run-length deflate compress them about as well as
    // libpng's defaults in a fraction of the time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_IHDR(png, info, layout.width, layout.height, 8, layout.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (layout.describe) layout.describe(png, info);
    png_write_info(png, info);
    for (uint32_t y = 0; y < layout.height; ++y) png_write_row(png, layout.line(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool writeFile(const std::string& path, const PngLayout& layout, std::string& error) {
    if (layout.width == 0 || layout.height == 0) {
        error = "the picture is empty";
        return false;
    }
    PendingFile file;
    if (!file.open(path, error)) return false;
    if (!writeRows(file, layout, error)) return false;  // the pending file is removed
    return file.commit(error);
}

}  // namespace

bool writeIndexedPng(const std::string& path, const IndexedPicture& picture, std::string& error) {
    if (!picture.indices || !picture.palette || picture.colours < 1 || picture.colours > 256 ||
        picture.stride < picture.width) {
        error = "the picture is incomplete";
        return false;
    }
    PngLayout layout;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.colorType = PNG_COLOR_TYPE_PALETTE;
    layout.describe = [&picture](png_structp png, png_infop info) {
        png_color colours[256];
        for (unsigned i = 0; i < picture.colours; ++i) {
            colours[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
        }
        png_set_PLTE(png, info, colours, static_cast<int>(picture.colours));
        if (picture.transparentIndex >= 0 && static_cast<unsigned>(picture.transparentIndex) < picture.colours) {
            // Entries past the tRNS chunk are opaque, so it ends at the
            // transparent one.
            png_byte alpha[256];
            for (int i = 0; i < picture.transparentIndex; ++i) alpha[i] = 255;
            alpha[picture.transparentIndex] = 0;
            png_set_tRNS(png, info, alpha, picture.transparentIndex + 1, nullptr);
        }
    };
    layout.line = [&picture](uint32_t y) { return picture.indices + y * picture.stride; };
    return writeFile(path, layout, error);
}

bool writePng(const std::string& path, const emulated::Picture& picture, std::string& error) {
    if (picture.rgb.size() < size_t{picture.width} * picture.height * 3) {
        error = "the picture is incomplete";
        return false;
    }
    PngLayout layout;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.line = [&picture](uint32_t y) { return picture.rgb.data() + size_t{y} * picture.width * 3; };
    return writeFile(path, layout, error);
}

bool writeSnapshotPng(const std::string& path, const emulated::Snapshot& snapshot, std::string& error) {
    if (snapshot.indices.size() < size_t{snapshot.width} * snapshot.height) {
        error = "the picture is incomplete";
        return false;
    }
    if (snapshot.kind != emulated::DisplayKind::Text) {
        IndexedPicture picture;
        picture.width = snapshot.width;
        picture.height = snapshot.height;
        picture.indices = snapshot.indices.data();
        picture.stride = snapshot.width;
        picture.palette = snapshot.palette.data();
        return writeIndexedPng(path, picture, error);
    }
    // Text modes are written as the colours they show, one line at a time.
    std::vector<uint8_t> rgbLine(size_t{snapshot.width} * 3);
    PngLayout layout;
    layout.width = snapshot.width;
    layout.height = snapshot.height;
    layout.line = [&](uint32_t y) {
        emulated::indicesToRgb24(snapshot.indices.data() + size_t{y} * snapshot.width, snapshot.width,
                                 snapshot.palette, rgbLine.data());
        return rgbLine.data();
    };
    return writeFile(path, layout, error);
}

}  // namespace quorvan::present
