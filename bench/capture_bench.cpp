// Capture: the indexed PNG of a monitor picture beside libpng writing the
// same picture as RGB at its default settings; one recorded GIF frame
// beside the 14 ms that a frame lasts at 70 Hz.
//
// The picture is a screen of the kind programs show: a gradient, flat
// rectangles and lines, and a quarter of fine detail that compresses
// poorly.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>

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
#include "present/gif_recorder.h"
#include "present/gif_stream.h"
#include "present/png_writer.h"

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

// The encoder's part: one whole 640 x 480 frame through giflib.
void BM_GifEncodeWholeFrame(benchmark::State& st) {
    const emulated::Snapshot s = sceneSnapshot(int(st.range(0)), int(st.range(1)));
    BenchFolder folder;
    present::GifStream stream;
    std::string error;
    if (!stream.open(folder.file("frames.gif"), error)) st.SkipWithError(error.c_str());
    present::RecordedFrame frame;
    uint64_t time = 0;
    for (auto _ : st) {
        frame.rect = {0, 0, s.width, s.height};
        frame.pixels.assign(s.indices.begin(), s.indices.end());
        frame.palette = s.palette;
        frame.timeNs = time += 16'666'667;
        if (!stream.add(frame)) st.SkipWithError("encoding failed");
    }
    stream.abandon();
    st.counters["budget_ms"] = kFrameBudgetMs;
}
BENCHMARK(BM_GifEncodeWholeFrame)->Apply(bench::frameArgs)->Unit(benchmark::kMillisecond);

// A recorded frame as the program sees it: the recorder's frame() with
// every pixel new each time, encoding on the recorder's thread included
// (the queue is short, so over many frames the client waits for it).
void BM_GifRecordWholeFrame(benchmark::State& st) {
    emulated::Snapshot a = sceneSnapshot(int(st.range(0)), int(st.range(1)), 1);
    emulated::Snapshot b = sceneSnapshot(int(st.range(0)), int(st.range(1)), 2);
    BenchFolder folder;
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(folder.file("run.gif"), error);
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
    std::unique_ptr<present::Presenter> recorder = present::openRecording(folder.file("run.gif"), error);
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

}  // namespace
