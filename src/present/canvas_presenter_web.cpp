// The monitor in a web page: every retrace's snapshot goes to an HTML canvas
// (putImageData of whole frames), and the page's keys and mouse moves go to
// the machine's one input path. In the browser build this is the window:
// QUORVAN_DISPLAY=window and qv_machine_open_window() open it. The page's
// side is web/quorvan-page.js (Module.qvPage). The page's "Record GIF"
// starts and stops a recording of what the canvas shows, by the recorder of
// QUORVAN_RECORD; the page downloads each one complete.
#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/emulated/browser_turn.h"
#include "present/canvas_pixels.h"
#include "present/gif_recorder.h"
#include "present/recording_settings.h"
#include "present/window.h"

namespace {

// clang-format off
// 0: no page; 1: the page shows frames in real time; 2: as fast as the
// machine goes (its clock skips ahead, as headless).
EM_JS(int, qv_canvas_open, (unsigned scale, int square), {
    if (!Module.qvPage) return 0;
    return Module.qvPage.open(scale, !!square);
});

// The ImageData over the pixels is made again only when they move (a new
// size, memory that grew): a frame allocates nothing on the page's side.
EM_JS(void, qv_canvas_put, (const void* rgba, int width, int height), {
    var image = Module.qvCanvasImage;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== rgba || image.width !== width ||
        image.height !== height) {
        image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
        Module.qvCanvasImage = image;
    }
    Module.qvPage.frame(image);
});

// Retrace counts go as doubles: exact up to 2^53.
EM_JS(void, qv_canvas_mode, (const char* label, int width, int height, double retrace), {
    Module.qvPage.mode(UTF8ToString(label), width, height, retrace);
});

// How long a frame's presentation took, and of that its conversion to RGBA.
EM_JS(void, qv_canvas_timing, (double milliseconds, double converting), {
    Module.qvPage.presented(milliseconds, converting);
});

EM_JS(int, qv_canvas_picture_saved, (const char* path, double retrace), {
    return Module.qvPage.pictureSaved(UTF8ToString(path), retrace) | 0;
});

// A recording the page asked for is complete at `path` (or could not be
// made: `ok` 0).
EM_JS(void, qv_canvas_recorded, (const char* path, int ok), {
    Module.qvPage.recorded(UTF8ToString(path), !!ok);
});

// Up to `capacity` events of four words each: kind (0 key, 1 mouse, 2 start
// or stop a recording), then scan code and pressed, or x, y and buttons.
EM_JS(int, qv_canvas_take_input, (int32_t* events, int capacity), {
    return Module.qvPage.takeInput(HEAP32.subarray(events >> 2, (events >> 2) + capacity * 4), capacity);
});
// clang-format on

}  // namespace

namespace quorvan::present {

namespace {

std::string modeLabel(const emulated::Snapshot& s) {
    char label[48];
    switch (s.kind) {
        case emulated::DisplayKind::Vbe:
            std::snprintf(label, sizeof label, "%03Xh %u x %u", s.mode, s.width, s.height);
            break;
        case emulated::DisplayKind::Graphics13h:
            std::snprintf(label, sizeof label, "13h %u x %u", s.width, s.height);
            break;
        case emulated::DisplayKind::Text:
            std::snprintf(label, sizeof label, "%Xh text %u x %u", s.mode, s.width / 8u, s.height / 16u);
            break;
        case emulated::DisplayKind::BiosGraphics:
            std::snprintf(label, sizeof label, "%02Xh %u x %u", s.mode, s.width, s.height);
            break;
    }
    return label;
}

class CanvasPresenter final : public Presenter {
public:
    explicit CanvasPresenter(bool realTime) : realTime_(realTime) {}

    void frame(const emulated::Snapshot& snapshot) override {
        show(snapshot);
        if (recordingWanted_ && !recording_) startRecording();
        if (!recording_) return;
        if (recordingWanted_) {
            recording_->frame(snapshot);
        } else {
            stopRecording(snapshot);
        }
    }

    void modeEnding(const emulated::Snapshot& last) override {
        if (recording_) recording_->modeEnding(last);
    }

    void finish(const emulated::Snapshot& last) override {
        show(last);
        stopRecording(last);
    }

    void pictureSaved(const emulated::Snapshot& shown, const char* path) override {
        show(shown);
        // The page may hold the picture on screen a while (a slide show of
        // the scenes a program saves).
        int holdMs = qv_canvas_picture_saved(path, static_cast<double>(shown.retrace));
        if (holdMs > 0) emulated::giveBrowserTurn(static_cast<unsigned>(holdMs));
    }

    void deliverInput(emulated::InputSink& sink) override {
        int32_t events[kBatch * 4];
        int count;
        do {
            count = qv_canvas_take_input(events, kBatch);
            for (int i = 0; i < count; ++i) {
                const int32_t* e = events + i * 4;
                if (e[0] == 0) {
                    sink.keyEvent({static_cast<uint16_t>(e[1]), e[2] != 0});
                } else if (e[0] == 2) {
                    toggleRecording();
                } else {
                    sink.mouseEvent({e[1], e[2], static_cast<uint8_t>(e[3] & 7)});
                }
            }
        } while (count == kBatch);
    }

    bool realTime() const override { return realTime_; }
    bool hasInput() const override { return true; }

private:
    static constexpr int kBatch = 32;

    // A recording starts and ends with the next retrace's picture (the text
    // screens before the first graphics mode and after the last are left
    // out, as natively).
    void toggleRecording() { recordingWanted_ = !recordingWanted_; }

    void startRecording() {
        char path[32];
        std::snprintf(path, sizeof path, "/recording-%u.gif", ++recordings_);
        std::string error;
        recording_ = openRecording(path, recordingSettingsFromEnvironment(stderr), error);
        if (recording_) {
            recordingPath_ = path;
        } else {
            std::fprintf(stderr, "QUORVAN: cannot record to %s (%s).\n", path, error.c_str());
            recordingWanted_ = false;
            qv_canvas_recorded(path, 0);
        }
    }

    void stopRecording(const emulated::Snapshot& last) {
        if (!recording_) return;
        recording_->finish(last);
        recording_.reset();
        recordingWanted_ = false;
        FILE* made = std::fopen(recordingPath_.c_str(), "rb");
        if (made) std::fclose(made);
        qv_canvas_recorded(recordingPath_.c_str(), made != nullptr);
    }

    void show(const emulated::Snapshot& s) {
        if (s.width == 0 || s.height == 0) return;
        double start = emscripten_get_now();
        if (shownAny_ && samePicture(s, shown_)) return;
        snapshotToRgba(s, rgba_);
        const double converted = emscripten_get_now();
        qv_canvas_put(rgba_.data(), s.width, s.height);
        if (!shownAny_ || s.modeSerial != shown_.modeSerial || s.width != shown_.width ||
            s.height != shown_.height) {
            qv_canvas_mode(modeLabel(s).c_str(), s.width, s.height, static_cast<double>(s.retrace));
        }
        shown_.kind = s.kind;
        shown_.mode = s.mode;
        shown_.width = s.width;
        shown_.height = s.height;
        shown_.indices = s.indices;
        shown_.palette = s.palette;
        shown_.modeSerial = s.modeSerial;
        shownAny_ = true;
        qv_canvas_timing(emscripten_get_now() - start, converted - start);
    }

    bool realTime_;
    bool recordingWanted_ = false;
    std::unique_ptr<Presenter> recording_;
    std::string recordingPath_;
    unsigned recordings_ = 0;
    std::vector<uint32_t> rgba_;
    emulated::Snapshot shown_;
    bool shownAny_ = false;
};

}  // namespace

std::unique_ptr<Presenter> openWindow(const WindowSettings& settings, std::function<void()>,
                                      std::string& error) {
    int pacing = qv_canvas_open(settings.scale, settings.squarePixels ? 1 : 0);
    if (pacing == 0) {
        error = "the page has no canvas for the monitor (web/quorvan-page.js is not loaded)";
        return nullptr;
    }
    return std::make_unique<CanvasPresenter>(pacing != 2);
}

}  // namespace quorvan::present
