/*
 * Gives the capture tests their file reading, picture comparison and scratch space. A PNG goes
 * through libpng and a GIF through giflib into plain structs whose `ok` and `error` tell the test
 * how reading went, so a bad file is reported without an exception. GIF frames are played in order
 * onto one shared canvas of indices, and each frame takes its start time from the delays before
 * it. Pictures are compared by index; palettes serve only to colour the files saved after a
 * mismatch.
 */
#include "present/capture_files.h"

#include <gif_lib.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "present/png_writer.h"

namespace quorvan::testing {

namespace {

// libpng requires that an error handler does not return. The text goes into the `error` string
// registered at creation, then the jump lands at the setjmp in readInto.
void onError(png_structp png, png_const_charp message) {
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// `rows` belongs to the caller because a longjmp out of libpng runs no destructors here; the
// vector is then released normally in readPngFile.
bool readInto(std::FILE* f, PngFile& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &out.error, onError, onWarning);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    out.colorType = png_get_color_type(png, info);
    out.bitDepth = png_get_bit_depth(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count)) {
        for (int i = 0; i < count; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
    }
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    // For grey and RGB pictures tRNS holds a single colour and libpng hands back no alpha array,
    // hence the extra test of the pointer.
    if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) out.alpha.assign(alpha, alpha + alphaCount);
    // Both transformations leave one byte a sample: packing spreads 1, 2 and 4 bit samples out,
    // stripping keeps the high byte of 16. `bitDepth` was taken before and still tells the depth
    // in the file.
    if (out.bitDepth < 8) png_set_packing(png);
    if (out.bitDepth == 16) png_set_strip_16(png);
    // Must follow the transformations, or the row size would be that of the file: a 1-bit row of
    // 10 pixels takes 2 bytes there but 10 after packing.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    out.pixels.resize(rowBytes * out.height);
    rows.resize(out.height);
    // The row pointers point into `out.pixels`, which must not be resized until the image is read.
    for (uint32_t y = 0; y < out.height; ++y) rows[y] = out.pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut off after its pixels still counts as an error.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

PngFile readPngFile(const std::string& path) {
    PngFile out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        out.error = "cannot open " + path;
        return out;
    }
    std::vector<png_bytep> rows;
    out.ok = readInto(f, out, rows);
    std::fclose(f);
    return out;
}

// Stops at the first frame that does not fit the screen; the frames before it stay in the result,
// with `ok` false.
GifFile readGifFile(const std::string& path, bool keepCanvases) {
    GifFile out;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) {
        out.error = GifErrorString(code);
        return out;
    }
    if (DGifSlurp(gif) == GIF_ERROR) {
        // The error code lives in the handle, so its text is fetched before closing frees it.
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return out;
    }
    out.width = static_cast<uint32_t>(gif->SWidth);
    out.height = static_cast<uint32_t>(gif->SHeight);
    if (gif->SColorMap) {
        for (int i = 0; i < std::min(256, gif->SColorMap->ColorCount); ++i) {
            const GifColorType& c = gif->SColorMap->Colors[i];
            out.global[i] = {c.Red, c.Green, c.Blue};
        }
    }
    // The identifier has no terminating zero in the block, so the length is checked first and
    // exactly 11 bytes are compared.
    auto isLoop = [](const ExtensionBlock& b) {
        return b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount >= 11 &&
               std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0;
    };
    // giflib attaches an extension to the image that follows it and leaves only those after the
    // last image here, so both lists are searched.
    for (int i = 0; i < gif->ExtensionBlockCount; ++i) out.loops = out.loops || isLoop(gif->ExtensionBlocks[i]);
    std::vector<uint8_t> canvas(size_t{out.width} * out.height, static_cast<uint8_t>(gif->SBackGroundColor));
    uint32_t time = 0;
    bool ok = true;
    for (int n = 0; n < gif->ImageCount; ++n) {
        const SavedImage& image = gif->SavedImages[n];
        for (int i = 0; i < image.ExtensionBlockCount; ++i) out.loops = out.loops || isLoop(image.ExtensionBlocks[i]);
        GraphicsControlBlock control{};
        // A frame without a control block keeps these defaults. Left at zero, the field would make
        // index 0 transparent.
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, n, &control);
        GifFrame frame;
        frame.left = static_cast<uint32_t>(image.ImageDesc.Left);
        frame.top = static_cast<uint32_t>(image.ImageDesc.Top);
        frame.width = static_cast<uint32_t>(image.ImageDesc.Width);
        frame.height = static_cast<uint32_t>(image.ImageDesc.Height);
        frame.delayCs = static_cast<uint32_t>(control.DelayTime);
        frame.disposal = control.DisposalMode;
        frame.startCs = time;
        time += frame.delayCs;
        frame.localTable = image.ImageDesc.ColorMap != nullptr;
        // A short local table replaces only its own entries: with 4 colours, entries 4 to 255
        // remain those of the global table.
        frame.colours = out.global;
        if (frame.localTable) {
            for (int i = 0; i < std::min(256, image.ImageDesc.ColorMap->ColorCount); ++i) {
                const GifColorType& c = image.ImageDesc.ColorMap->Colors[i];
                frame.colours[i] = {c.Red, c.Green, c.Blue};
            }
        }
        // Checked before drawing, since the loop below writes to the canvas without bounds checks.
        // On a 640 wide screen, left 600 with width 40 fits and width 41 does not.
        if (frame.left + frame.width > out.width || frame.top + frame.height > out.height) {
            out.error = "frame " + std::to_string(n) + " lies outside the logical screen";
            ok = false;
            break;
        }
        bool anyDrawn = false;
        for (uint32_t y = 0; y < frame.height; ++y) {
            for (uint32_t x = 0; x < frame.width; ++x) {
                const uint8_t v = image.RasterBits[size_t{y} * frame.width + x];
                // A skipped pixel keeps what earlier frames drew there. The disposal mode is
                // recorded but does not alter the canvas.
                if (control.TransparentColor == v) continue;
                canvas[size_t{frame.top + y} * out.width + frame.left + x] = v;
                anyDrawn = true;
            }
        }
        frame.transparent = !anyDrawn;
        // One 640 x 480 canvas takes 307200 bytes, so 1000 kept frames would need about 307 MB.
        if (keepCanvases || n + 1 == gif->ImageCount) frame.canvas = canvas;
        out.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &code);
    out.ok = ok;
    return out;
}

// `width` must not exceed `canvasWidth`, and the canvas needs at least `height` rows. Cropping 640
// to 320 copies row 2 from offset 1280 to offset 640.
std::vector<uint8_t> cropCanvas(const std::vector<uint8_t>& canvas, uint32_t canvasWidth, uint32_t width,
                                uint32_t height) {
    std::vector<uint8_t> out(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        std::memcpy(out.data() + size_t{y} * width, canvas.data() + size_t{y} * canvasWidth, width);
    }
    return out;
}

::testing::AssertionResult samePicture(const std::string& name, const std::vector<uint8_t>& actual,
                                       const std::vector<uint8_t>& expected, uint32_t width, uint32_t height,
                                       const emulated::ShownPalette& palette) {
    const size_t area = size_t{width} * height;
    // Everything below indexes both vectors up to `area`, so differing sizes must end the
    // comparison here.
    if (actual.size() != area || expected.size() != area) {
        return ::testing::AssertionFailure() << name << ": sizes differ (" << actual.size() << " and "
                                             << expected.size() << " for " << width << " x " << height << ")";
    }
    // `first` equal to `area` means no difference found yet. With width 640, a first difference at
    // 1290 is reported as (10, 2).
    size_t first = area, count = 0;
    std::vector<uint8_t> diff(area, 0);
    for (size_t i = 0; i < area; ++i) {
        if (actual[i] == expected[i]) continue;
        if (first == area) first = i;
        diff[i] = 1;
        ++count;
    }
    if (count == 0) return ::testing::AssertionSuccess();
    const std::string base = ::testing::TempDir() + name;
    std::string error;
    // The outcome of writing is not examined; the assertion fails on the pixels whether or not the
    // pictures could be saved.
    auto save = [&](const std::string& suffix, const std::vector<uint8_t>& pixels, const emulated::Rgb* colours) {
        present::IndexedPicture p;
        p.width = width;
        p.height = height;
        p.indices = pixels.data();
        p.stride = width;
        p.palette = colours;
        present::writeIndexedPng(base + suffix, p, error);
    };
    const emulated::Rgb marks[2] = {{0, 0, 0}, {255, 0, 0}};
    save("-actual.png", actual, palette.data());
    save("-expected.png", expected, palette.data());
    present::IndexedPicture d;
    d.width = width;
    d.height = height;
    d.indices = diff.data();
    d.stride = width;
    d.palette = marks;
    d.colours = 2;
    present::writeIndexedPng(base + "-diff.png", d, error);
    return ::testing::AssertionFailure() << name << ": " << count << " pixels differ, the first at ("
                                         << first % width << ", " << first / width << "): "
                                         << int(actual[first]) << " instead of " << int(expected[first])
                                         << "; pictures in " << base << "-*.png";
}

ScratchFolder::ScratchFolder() {
    // mkdtemp writes the unique suffix over the X characters in place, so it needs a modifiable
    // string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvan-capture-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // The error_code form reports file system errors without throwing, as an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    // Directory iteration has no specified order; sorting lets tests compare against a fixed list.
    std::sort(out.begin(), out.end());
    return out;
}

// A file that cannot be opened gives an empty vector, just as an empty file does; fileExists tells
// them apart.
std::vector<uint8_t> fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any earlier contents. The temporary stream closes at the end of the statement, so the
// bytes are flushed before the function returns.
void writeFileContents(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace quorvan::testing
