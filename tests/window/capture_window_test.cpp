// Closing the window ends the program like any other end: the screenshot
// and the recording are complete, and the recording's last frame is the
// screenshot's picture. So does losing the window: destroyed from outside,
// its connection killed, or the X server gone.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/child_process.h"
#include "window/live_child.h"
#include "window/x_server.h"

namespace quorvan::testing {
namespace {

using namespace std::chrono_literals;

// The indices lie row by row with no padding. A width of 0 means that no picture was read, so
// callers check the size before they use the indices.
struct IndexedFile {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> indices;
};

// An 8-bit indexed PNG's indices; width 0 when it is not one.
IndexedFile readIndexedPng(const std::string& path) {
    IndexedFile out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Declared ahead of `setjmp`, so that a jump back from a libpng error skips no destructor.
    std::vector<png_bytep> rows;
    // No error handlers were given, so libpng reports a fatal error by jumping back here with a
    // nonzero value. The block is then left out and the cleanup below runs on both paths.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_read_info(png, info);
        if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8) {
            const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
            out.indices.resize(size_t{w} * h);
            rows.resize(h);
            // libpng writes each row through its pointer, straight into the one contiguous buffer.
            for (uint32_t y = 0; y < h; ++y) rows[y] = out.indices.data() + size_t{y} * w;
            png_read_image(png, rows.data());
            png_read_end(png, nullptr);
            // The size is set only after the file has been read to its end, so a file cut short
            // still gives width 0.
            out.width = w;
            out.height = h;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return out;
}

// The canvas after the last frame, in indices; empty when the file is no
// complete GIF.
std::vector<uint8_t> lastGifCanvas(const std::string& path, uint32_t& width) {
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (!gif) return {};
    std::vector<uint8_t> canvas;
    // `DGifSlurp` reads every frame into memory and fails on a truncated file, which leaves the
    // canvas empty.
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        width = static_cast<uint32_t>(gif->SWidth);
        // The canvas starts as index 0, which stays wherever no frame draws.
        canvas.assign(size_t{width} * static_cast<uint32_t>(gif->SHeight), 0);
        for (int n = 0; n < gif->ImageCount; ++n) {
            const SavedImage& image = gif->SavedImages[n];
            GraphicsControlBlock control{};
            // A frame without a control block has no transparent colour. This default equals no
            // 8-bit index, so each of its pixels is drawn.
            control.TransparentColor = NO_TRANSPARENT_COLOR;
            DGifSavedExtensionToGCB(gif, n, &control);
            const GifImageDesc& d = image.ImageDesc;
            for (int y = 0; y < d.Height; ++y) {
                for (int x = 0; x < d.Width; ++x) {
                    const uint8_t v = image.RasterBits[size_t(y) * d.Width + x];
                    // A frame may cover just part of the canvas, and its transparent pixels keep
                    // what earlier frames left. For a frame at left 10, top 2 on a canvas 640
                    // wide, its pixel (5, 1) lands at 3 * 640 + 15 = 1935.
                    if (v != control.TransparentColor) canvas[size_t(d.Top + y) * width + d.Left + x] = v;
                }
            }
        }
    }
    DGifCloseFile(gif, &code);
    return canvas;
}

// The first ending asks the program to close; the other three take the window, the connection or
// the whole server away from it.
enum class Ending { CloseButton, DestroyedFromOutside, ConnectionKilled, ServerKilled };

// The name serves as the test's suffix, as part of its folder name and in failure messages, so it
// must be unique and hold only letters and digits.
struct EndingCase {
    const char* name;
    Ending ending;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class CaptureWindow : public ::testing::TestWithParam<EndingCase> {};

// Runs xdotool on `server`.
void xdotool(const XServer& server, std::vector<std::string> args) {
    // The arguments are taken by value because the program's path is put in front of them.
    args.insert(args.begin(), QUORVAN_XDOTOOL);
    ChildResult r = runProgram(args, {{"DISPLAY", server.name()}});
    // A failed ASSERT here leaves only this helper; the test that called it runs on.
    ASSERT_EQ(r.exitCode, 0) << r.errors;
}

TEST_P(CaptureWindow, TheWindowsEndCompletesTheScreenshotAndTheRecording) {
    XServer server(1920, 1200);
    if (!server.ok()) GTEST_SKIP() << "Xvfb could not be started";
    // The process id and the case name keep tests that run side by side out of each other's
    // folders.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quorvan-capture-window-" + std::to_string(getpid()) + "-" + GetParam().name);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "shot.png").string(), gif = (dir / "run.gif").string();
    {
        // The child learns both output paths from its environment. Scale 1 goes with the 640 x 480
        // size checked below.
        LiveChild client({QUORVAN_WINDOW_CLIENT, "idle"},
                         {{"DISPLAY", server.name()},
                          {"WAYLAND_DISPLAY", ""},
                          {"QUORVAN_DISPLAY", ""},
                          {"QUORVAN_SCALE", "1"},
                          {"QUORVAN_SCREENSHOT", shot},
                          {"QUORVAN_RECORD", gif},
                          {"LSAN_OPTIONS", "suppressions=" QUORVAN_LSAN_SUPPRESSIONS ":print_suppressions=0"},
                          {"TSAN_OPTIONS", "suppressions=" QUORVAN_TSAN_SUPPRESSIONS}});
        // The ending must not come before the client reports that it is ready, and the window's id
        // is needed to aim three of the four endings.
        ASSERT_EQ(client.readLine(10s), "ready") << client.errors();
        std::optional<XWindowPlace> w = server.findWindow("QUORVAN - 101h", 5000);
        ASSERT_TRUE(w) << client.errors();
        switch (GetParam().ending) {
            case Ending::CloseButton: server.requestClose(w->id); break;
            case Ending::DestroyedFromOutside: xdotool(server, {"windowclose", std::to_string(w->id)}); break;
            case Ending::ConnectionKilled: xdotool(server, {"windowkill", std::to_string(w->id)}); break;
            case Ending::ServerKilled: server.stop(SIGKILL); break;
        }
        // The files may be read only after the child has exited, as they are completed at its end.
        // Each ending must give exit code 0 and leave standard error empty, even when the server
        // was killed.
        EXPECT_EQ(client.wait(10s), 0) << client.errors();
        EXPECT_EQ(client.errors(), "");
    }
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    // Comparing the full list also catches a leftover temporary file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"run.gif", "shot.png"}));  // nothing partial

    const IndexedFile picture = readIndexedPng(shot);
    ASSERT_EQ(picture.width, 640u);
    ASSERT_EQ(picture.height, 480u);
    uint32_t canvasWidth = 0;
    const std::vector<uint8_t> canvas = lastGifCanvas(gif, canvasWidth);
    ASSERT_FALSE(canvas.empty()) << gif << " is no complete GIF";
    // The recording may be wider than the screenshot, but a narrower one would make the row
    // comparison run into the next row.
    ASSERT_GE(canvasWidth, 640u);
    for (uint32_t y = 0; y < 480; ++y) {
        // Each picture steps by its own width, and only the first 640 indices of a canvas row
        // count. The comparison is of palette indices, not colours, so both files must number
        // their colours alike.
        ASSERT_TRUE(std::equal(picture.indices.begin() + y * 640, picture.indices.begin() + (y + 1) * 640,
                               canvas.begin() + size_t{y} * canvasWidth))
            << "line " << y;
    }
    // A failed ASSERT returns before this and leaves the folder in place; a failed EXPECT does
    // not.
    std::filesystem::remove_all(dir);
}

// The last argument names each test after its case instead of by number.
INSTANTIATE_TEST_SUITE_P(Endings, CaptureWindow,
                         ::testing::Values(EndingCase{"CloseButton", Ending::CloseButton},
                                           EndingCase{"DestroyedFromOutside", Ending::DestroyedFromOutside},
                                           EndingCase{"ConnectionKilled", Ending::ConnectionKilled},
                                           EndingCase{"ServerKilled", Ending::ServerKilled}),
                         [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvan::testing
