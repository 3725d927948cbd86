// Fuzzes the GIF LZW encoder: pixels from the input, at a colour table size
// and image width from the input, written once through the encoder and once
// through giflib's own EGifPutLine. The two files must be the same bytes,
// and giflib's decoder must read the encoder's pixels back exactly (modulo
// the table size); anything else stops the run.
#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "present/gif_lzw.h"
#include "present/gif_pixels.h"

namespace {

int appendBytes(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), bytes, bytes + count);
    return count;
}

struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t at = 0;
};

int readBytes(GifFileType* gif, GifByteType* bytes, int count) {
    auto* in = static_cast<Reader*>(gif->UserData);
    const size_t n = std::min(static_cast<size_t>(count), in->bytes.size() - in->at);
    std::memcpy(bytes, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
}

[[noreturn]] void stop(const char* why) {
    std::fprintf(stderr, "gif_lzw_fuzzer: %s\n", why);
    std::abort();
}

std::vector<uint8_t> writeGif(int bits, int width, int height, std::vector<uint8_t> pixels,
                              quorvan::present::GifLzwEncoder* encoder) {
    std::vector<uint8_t> file;
    GifFileType* gif = EGifOpen(&file, appendBytes, nullptr);
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!gif || !map) stop("out of memory");
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, map) != GIF_ERROR &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) != GIF_ERROR;
    if (encoder) {
        ok = ok && quorvan::present::putGifPixels(gif, *encoder, pixels);
    } else {
        ok = ok && EGifPutLine(gif, pixels.data(), static_cast<int>(pixels.size())) != GIF_ERROR;
    }
    if (!ok || EGifCloseFile(gif, nullptr) == GIF_ERROR) stop("giflib refused to write");
    GifFreeMapObject(map);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static quorvan::present::GifLzwEncoder encoder;  // one for every input, as in a recording
    quorvan::fuzz::InputReader in(data, size);
    const int bits = 1 + in.byte() % 8;
    // Mostly one colour in a few, so that long strings and runs occur.
    const uint8_t fewColours = in.byte();
    const int width = 1 + in.word() % 1024;
    std::vector<uint8_t> pixels(in.rest(), in.rest() + in.remaining());
    if (fewColours & 1) {
        for (uint8_t& p : pixels) p = static_cast<uint8_t>(p % (1 + fewColours % 5));
    }
    const int height = std::max<int>(1, static_cast<int>(pixels.size() / size_t(width)));
    pixels.resize(size_t(width) * size_t(height), 0);

    const std::vector<uint8_t> ours = writeGif(bits, width, height, pixels, &encoder);
    if (ours != writeGif(bits, width, height, pixels, nullptr)) stop("the file is not giflib's");

    Reader reader{ours};
    GifFileType* gif = DGifOpen(&reader, readBytes, nullptr);
    if (!gif || DGifSlurp(gif) == GIF_ERROR || gif->ImageCount != 1) stop("giflib cannot read the file");
    const uint8_t mask = static_cast<uint8_t>((1u << std::max(2, bits)) - 1);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (gif->SavedImages[0].RasterBits[i] != (pixels[i] & mask)) stop("a pixel reads back otherwise");
    }
    DGifCloseFile(gif, nullptr);
    return 0;
}
