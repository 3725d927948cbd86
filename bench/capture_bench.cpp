// Capture: the indexed PNG of a monitor picture beside libpng writing the
// same picture as RGB at its default settings; one recorded GIF frame
// beside the 14 ms that a frame lasts at 70 Hz; the pixels of one GIF image
// through the project's LZW encoder beside giflib's EGifPutLine, on the same
// pictures, with the bytes each writes.
//
// The picture is a screen of the kind programs show: a gradient, flat
// rectangles and lines, and a quarter of fine detail that compresses
// poorly. The GIF image benchmarks also take the demo's scenes and random
// noise, the worst case for LZW.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw_bench_machine.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/pixel_formats.h"
#include "platform/emulated/scanout.h"
#include "present/frame_change.h"
#include "present/gif_lzw.h"
#include "present/gif_pixels.h"
#include "present/gif_recorder.h"
#include "present/gif_stream.h"
#include "present/png_writer.h"
#include "quorvan/machine.h"

namespace {

using namespace quorvan;

constexpr double kFrameBudgetMs = 1000.0 / 70.0;

class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvan-bench-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void drawScene(std::span<uint8_t> frame, int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) frame[size_t(y) * width + x] = uint8_t(32 + y * 64 / height);
    }
    for (int i = 0; i < 40; ++i) {
        const int x0 = int(rng() % width), y0 = int(rng() % height), w = int(rng() % 200), h = int(rng() % 150);
        const uint8_t c = uint8_t(rng());
        for (int y = y0; y < std::min(height, y0 + h); ++y) {
            for (int x = x0; x < std::min(width, x0 + w); ++x) frame[size_t(y) * width + x] = c;
        }
    }
    for (int y = height / 2; y < height; ++y) {
        for (int x = width / 2; x < width; ++x) frame[size_t(y) * width + x] = uint8_t(128 + (x * 7 + y * 3) % 64 + rng() % 8);
    }
}

// The machine's picture of the scene in the mode of `width`.
emulated::Snapshot sceneSnapshot(int width, int height, uint32_t seed = 1) {
    std::span<uint8_t> frame = bench::startFrame(width, height);
    drawScene(frame, width, height, seed);
    emulated::Snapshot s;
    emulated::takeSnapshot(*emulated::EmulatedPc::current(), s);
    return s;
}

void BM_IndexedPngWrite(benchmark::State& st) {
    const emulated::Snapshot s = sceneSnapshot(int(st.range(0)), int(st.range(1)));
    BenchFolder folder;
    const std::string path = folder.file("shot.png");
    std::string error;
    for (auto _ : st) {
        if (!present::writeSnapshotPng(path, s, error)) st.SkipWithError(error.c_str());
    }
    st.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_IndexedPngWrite)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

// The baseline: the same picture as RGB, libpng at its default settings.
void BM_LibpngRgbDefault(benchmark::State& st) {
    const emulated::Snapshot s = sceneSnapshot(int(st.range(0)), int(st.range(1)));
    std::vector<uint8_t> rgb(s.indices.size() * 3);
    emulated::indicesToRgb24(s.indices.data(), s.indices.size(), s.palette, rgb.data());
    BenchFolder folder;
    const std::string path = folder.file("rgb.png");
    for (auto _ : st) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (uint32_t y = 0; y < s.height; ++y) png_write_row(png, rgb.data() + size_t(y) * s.width * 3);
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
    }
    st.counters["bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_LibpngRgbDefault)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

// The whole screenshot call: the snapshot of the machine and the file.
void BM_SaveMonitorPng(benchmark::State& st) {
    sceneSnapshot(int(st.range(0)), int(st.range(1)));
    BenchFolder folder;
    const std::string path = folder.file("shot.png");
    for (auto _ : st) {
        if (!qv_machine_save_png(path.c_str())) st.SkipWithError("no file");
    }
}
BENCHMARK(BM_SaveMonitorPng)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

// The client's part of a recorded frame: finding the changed rectangle of
// a whole new picture.
void BM_ChangedRectWholePicture(benchmark::State& st) {
    const emulated::Snapshot a = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    emulated::Snapshot b = a;
    b.indices.back() ^= 1;  // the last pixel: every line is compared
    for (auto _ : st) {
        present::Rect r = present::changedRect(a.indices.data(), a.palette, b.indices.data(), b.palette, a.width, a.height);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ChangedRectWholePicture)->Apply(bench::frameArgs)->Unit(benchmark::kMicrosecond);

// The same with the palette changed: every pixel looks its colour up.
void BM_ChangedRectRecoloured(benchmark::State& st) {
    const emulated::Snapshot a = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    emulated::Snapshot b = a;
    b.palette[255] = {1, 2, 3};
    for (auto _ : st) {
        present::Rect r = present::changedRect(a.indices.data(), a.palette, b.indices.data(), b.palette, a.width, a.height);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ChangedRectRecoloured)->Apply(bench::frameArgs)->Unit(benchmark::kMicrosecond);

// The encoder's part: one whole frame written to the file, every pixel new
// (two pictures in turn), or only the colours (the same pixels under a
// cycled palette).
void runGifStream(benchmark::State& st, bool newPixels) {
    const emulated::Snapshot a = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    const emulated::Snapshot b = sceneSnapshot(int(st.range(0)), int(st.range(1)), 2);
    BenchFolder folder;
    present::GifStream stream;
    std::string error;
    if (!stream.open(folder.file("frames.gif"), true, error)) st.SkipWithError(error.c_str());
    present::RecordedFrame frame;
    uint64_t n = 0;
    for (auto _ : st) {
        const emulated::Snapshot& s = newPixels && (n & 1) ? b : a;
        frame.rect = {0, 0, s.width, s.height};
        frame.pixels.assign(s.indices.begin(), s.indices.end());
        frame.palette = s.palette;
        frame.palette[n & 255] = {uint8_t(n), 0, 0};
        frame.timeNs = ++n * 16'666'667;
        if (!stream.add(frame)) st.SkipWithError("encoding failed");
    }
    stream.abandon();
    st.counters["budget_ms"] = kFrameBudgetMs;
}

void BM_GifEncodeWholeFrame(benchmark::State& st) { runGifStream(st, true); }
BENCHMARK(BM_GifEncodeWholeFrame)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

void BM_GifEncodeRecolouredFrame(benchmark::State& st) { runGifStream(st, false); }
BENCHMARK(BM_GifEncodeRecolouredFrame)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

// A recorded frame as the program sees it: the recorder's frame() with
// every pixel new each time, encoding on the recorder's thread included
// (the queue is short, so over many frames the client waits for it).
void BM_GifRecordWholeFrame(benchmark::State& st) {
    emulated::Snapshot a = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    emulated::Snapshot b = sceneSnapshot(int(st.range(0)), int(st.range(1)), 2);
    BenchFolder folder;
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(folder.file("run.gif"), {}, error);
    if (!recorder) st.SkipWithError(error.c_str());
    uint64_t n = 0;
    for (auto _ : st) {
        emulated::Snapshot& s = (n & 1) ? b : a;
        s.timeNs = ++n * 16'666'667;
        recorder->frame(s);
    }
    recorder->finish(a);
    st.counters["budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(BM_GifRecordWholeFrame)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

// A typical frame: a 32 x 32 sprite moved by a few pixels.
void BM_GifRecordSpriteFrame(benchmark::State& st) {
    emulated::Snapshot s = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    const emulated::Snapshot background = s;
    BenchFolder folder;
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(folder.file("run.gif"), {}, error);
    if (!recorder) st.SkipWithError(error.c_str());
    uint64_t n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const uint32_t x = uint32_t(n * 3 % (s.width - 40)), y = 100;
        s.indices = background.indices;
        for (uint32_t r = 0; r < 32; ++r) std::memset(&s.indices[size_t(y + r) * s.width + x], 7, 32);
        s.timeNs = ++n * 16'666'667;
        st.ResumeTiming();
        recorder->frame(s);
    }
    recorder->finish(s);
    st.counters["budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(BM_GifRecordSpriteFrame)->Apply(bench::frameArgs)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The pictures of the GIF image benchmarks, by number: 0 random noise, 1 to
// 7 the demo's scenes as its headless run writes them (docs/pictures, 640 x
// 480; larger modes repeat them side by side), 8 the screen above.
constexpr int kNoisePicture = 0, kSyntheticPicture = 8;

// The indices of an 8-bit indexed PNG, untransformed; empty if it is not one.
std::vector<uint8_t> pngIndices(const std::string& path, uint32_t& width, uint32_t& height) {
    std::vector<uint8_t> pixels;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return pixels;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
            png_get_interlace_type(png, info) == PNG_INTERLACE_NONE) {
            pixels.resize(size_t{width} * height);
            for (uint32_t y = 0; y < height; ++y) png_read_row(png, pixels.data() + size_t{y} * width, nullptr);
        }
    } else {
        pixels.clear();
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return pixels;
}

// Picture `which` at `width` x `height`, and its name.
std::vector<uint8_t> gifBenchPicture(int which, int width, int height, std::string& name) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    if (which == kNoisePicture) {
        name = "noise";
        std::mt19937 rng(7);
        for (uint8_t& v : pixels) v = uint8_t(rng());
        return pixels;
    }
    if (which == kSyntheticPicture) {
        name = "synthetic screen";
        drawScene(pixels, width, height, 1);
        return pixels;
    }
    const std::filesystem::path folder = std::filesystem::path(QUORVAN_SOURCE_DIR) / "docs/pictures";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (file.rfind(std::to_string(which) + "-", 0) != 0) continue;
        uint32_t w = 0, h = 0;
        const std::vector<uint8_t> scene = pngIndices(entry.path().string(), w, h);
        if (scene.empty()) break;
        name = "demo " + file.substr(0, file.size() - 4) + (w == uint32_t(width) && h == uint32_t(height) ? "" : " (repeated)");
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = scene[size_t(y % h) * w + x % w];
        }
        return pixels;
    }
    name.clear();
    return {};
}

int countBytes(GifFileType* gif, const GifByteType*, int count) {
    *static_cast<size_t*>(gif->UserData) += size_t(count);
    return count;
}

void gifImageArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "picture"});
    for (int picture = kNoisePicture; picture <= kSyntheticPicture; ++picture) {
        b->Args({640, 480, picture})->Args({1024, 768, picture});
    }
}

// One whole-screen GIF image: the descriptor, then the pixels compressed by
// `putPixels`, into giflib's writer with a sink that only counts the bytes.
template <class PutPixels>
void runGifImage(benchmark::State& st, PutPixels putPixels) {
    const int width = int(st.range(0)), height = int(st.range(1));
    std::string name;
    std::vector<uint8_t> pixels = gifBenchPicture(int(st.range(2)), width, height, name);
    if (pixels.empty()) {
        st.SkipWithError("no such picture");
        return;
    }
    size_t written = 0;
    int error = 0;
    GifFileType* gif = EGifOpen(&written, countBytes, &error);
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    size_t imageBytes = 0;
    for (auto _ : st) {
        const size_t before = written;
        if (EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_ERROR || !putPixels(gif, pixels)) {
            st.SkipWithError("writing failed");
            break;
        }
        imageBytes = written - before;
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    st.SetLabel(name);
    st.counters["bytes"] = double(imageBytes);
    st.counters["budget_ms"] = kFrameBudgetMs;
}

void BM_GifImageLzw(benchmark::State& st) {
    present::GifLzwEncoder encoder;
    runGifImage(st, [&](GifFileType* gif, std::vector<uint8_t>& pixels) {
        return present::putGifPixels(gif, encoder, pixels);
    });
}
BENCHMARK(BM_GifImageLzw)->Apply(gifImageArgs)->Unit(benchmark::kMillisecond);

// The baseline: giflib's own LZW encoder.
void BM_GifImageGiflib(benchmark::State& st) {
    runGifImage(st, [](GifFileType* gif, std::vector<uint8_t>& pixels) {
        return EGifPutLine(gif, pixels.data(), int(pixels.size())) != GIF_ERROR;
    });
}
BENCHMARK(BM_GifImageGiflib)->Apply(gifImageArgs)->Unit(benchmark::kMillisecond);

// The monitor picture for a program's own window: qv_machine_picture_xrgb
// into rows at a texture's pitch, beside a memcpy of the same bytes, the
// floor for any conversion.
void BM_PictureXrgb(benchmark::State& st) {
    sceneSnapshot(int(st.range(0)), int(st.range(1)));
    const size_t pitch = size_t(st.range(0)) * 4;
    std::vector<uint32_t> out(pitch / 4 * size_t(st.range(1)));
    for (auto _ : st) {
        if (!qv_machine_picture_xrgb(out.data(), pitch, nullptr, nullptr)) st.SkipWithError("refused");
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(out.size() * 4));
}
BENCHMARK(BM_PictureXrgb)->Apply(bench::frameArgs)->Unit(benchmark::kMicrosecond);

void BM_PictureXrgbMemcpy(benchmark::State& st) {
    const size_t bytes = size_t(st.range(0)) * 4 * size_t(st.range(1));
    std::vector<uint32_t> from(bytes / 4, 0x00123456), to(bytes / 4);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_PictureXrgbMemcpy)->Apply(bench::frameArgs)->Unit(benchmark::kMicrosecond);

}  // namespace
