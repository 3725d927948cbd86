/*
 * Reads a PNG file into memory and has libpng decode it into either palette indices or RGBA bytes.
 * One ReadState links the callbacks to their caller: it feeds libpng the file's bytes and brings
 * back the reason for a failure. libpng errors jump back into decode, which returns false, and
 * readPng then turns that into an ImageError with the path. Indices are checked against the
 * palette last, once the pixels are complete.
 */
#include "png_input.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "image_error.h"
#include "image_files.h"
#include "pixel_block.h"

namespace qvimage {

namespace {

constexpr uint64_t kLargestArea = uint64_t{1} << 26;

// Registered with libpng twice, as its error pointer and as its read pointer, so it must outlive
// the decode call.
struct ReadState {
    std::string error;
    bool tooLarge = false;
    const std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};

// libpng requires that an error handler never returns, hence the jump. The message is copied into
// the state first, for readPng to report.
void onError(png_structp png, png_const_charp message) {
    static_cast<ReadState*>(png_get_error_ptr(png))->error = message;
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* state = static_cast<ReadState*>(png_get_io_ptr(png));
    // position never passes the size, so the subtraction cannot wrap; comparing position + count
    // instead could overflow.
    if (state->bytes->size() - state->position < count) png_error(png, "the file ends early");
    std::copy_n(state->bytes->data() + state->position, count, out);
    state->position += count;
}

// libpng's state and its long jumps stay inside this function; `out` and
// `rows` belong to the caller, so no destructor is skipped.
bool decode(ReadState& state, PngPicture& out, std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, &info, nullptr);
        state.error = "out of memory";
        return false;
    }
    // Must be set before the libpng calls below, since an error in one of them resumes here with a
    // nonzero value. Both structs are then released.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &state, readBytes);
    png_read_info(png, info);
    out.width = png_get_image_width(png, info);
    out.height = png_get_image_height(png, info);
    // The size is tested before any pixel memory is reserved, and stays in `out` for readPng's
    // message. A picture of 8192 x 8192 is exactly at the area limit and passes.
    if (out.width > kLargestSide || out.height > kLargestSide || uint64_t{out.width} * out.height > kLargestArea) {
        state.tooLarge = true;
        png_error(png, "too large");
    }
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    out.indexed = colorType == PNG_COLOR_TYPE_PALETTE;
    if (out.indexed) {
        png_colorp colours = nullptr;
        int count = 0;
        png_get_PLTE(png, info, &colours, &count);
        for (int i = 0; i < count; ++i) out.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
        out.paletteAlpha.assign(out.palette.size(), 255);
        png_bytep alpha = nullptr;
        int alphaCount = 0;
        if (png_get_tRNS(png, info, &alpha, &alphaCount, nullptr) && alpha) {
            // tRNS may list fewer entries than the palette; the rest keep the 255 assigned above.
            for (int i = 0; i < alphaCount && i < count; ++i) out.paletteAlpha[i] = alpha[i];
        }
        // Spreads indices of 1, 2 or 4 bits to one byte each without scaling them, so they still
        // select the same palette entries.
        if (depth < 8) png_set_packing(png);
    } else {
        // Everything else becomes 8-bit RGBA.
        if (depth == 16) png_set_scale_16(png);
        // Grey samples, unlike indices, are scaled to the full range: a 4-bit 15 becomes 255.
        if (depth < 8 && (colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_expand_gray_1_2_4_to_8(png);
        if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
        if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
        if ((colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Has to follow the transformations chosen above, so that the row size read next is that of
    // the converted pixels.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<uint8_t>& pixels = out.indexed ? out.indices : out.rgba;
    if (rowBytes != size_t{out.width} * (out.indexed ? 1 : 4)) png_error(png, "an unexpected pixel layout");
    pixels.resize(rowBytes * out.height);
    rows.resize(out.height);
    // The row pointers point into `pixels`, which must not be resized from here on.
    for (uint32_t y = 0; y < out.height; ++y) rows[y] = pixels.data() + size_t{y} * rowBytes;
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut off after its pixel data still fails.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

PngPicture readPng(const std::string& path) {
    const std::vector<uint8_t> bytes = readWholeFile(path);
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) throw ImageError(path + ": not a PNG file");
    ReadState state;
    state.bytes = &bytes;
    PngPicture picture;
    std::vector<png_bytep> rows;
    if (!decode(state, picture, rows)) {
        if (state.tooLarge) {
            throw ImageError(path + ": " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                             " is larger than the tool takes (32767 pixels a side, 64 million in all)");
        }
        throw ImageError(path + ": not a complete PNG file (" + state.error + ")");
    }
    if (picture.indexed) {
        if (picture.palette.empty()) throw ImageError(path + ": the indexed picture has no palette");
        for (uint8_t index : picture.indices) {
            // A bit depth can express more indices than the palette has entries: with 10 entries
            // at 4 bits, index 12 is possible and is refused here, so callers can look up any
            // index directly.
            if (index >= picture.palette.size()) {
                throw ImageError(path + ": a pixel has index " + std::to_string(index) + " but the palette has " +
                                 std::to_string(picture.palette.size()) + " entries");
            }
        }
    }
    return picture;
}

}  // namespace qvimage
