#include "present/gif_recorder.h"

// Natively a thread of the recorder's own encodes and writes the frames; the
// browser build has no threads and does both on the client's thread, at the
// retrace that took the frame.
#ifndef __EMSCRIPTEN__
#define QUORVAN_RECORDER_THREAD 1
#endif

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "present/frame_change.h"
#include "present/frame_handover.h"
#include "present/gif_stream.h"

namespace quorvan::present {

namespace {

// Frames that may wait for the encoder before the client waits for it.
constexpr size_t kQueueDepth = 4;

// Bytes of text pictures held back before they are recorded after all.
constexpr size_t kHeldTextBudget = size_t{8} << 20;

// Held by a recorder's thread while it encodes a frame, and by a thread that
// forks for the moment of the fork: a child process then never starts with
// an encoder caught inside the allocator, so it may free memory even where
// the allocator takes no care of forks (some sanitizer run-times).
std::mutex& encodingLock() {
    static std::mutex lock;
    static const bool registered = [] {
        return ::pthread_atfork([] { encodingLock().lock(); }, [] { encodingLock().unlock(); },
                                [] { encodingLock().unlock(); }) == 0;
    }();
    static_cast<void>(registered);
    return lock;
}

// The index of the darkest colour, the lowest index on a tie.
uint8_t darkestIndex(const emulated::ShownPalette& palette) {
    unsigned best = 0, bestSum = 3 * 255 + 1;
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned sum = unsigned{palette[i].red} + palette[i].green + palette[i].blue;
        if (sum < bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return static_cast<uint8_t>(best);
}

class GifRecorder final : public Presenter {
public:
    GifRecorder(std::string path, const RecordingSettings& settings)
        : path_(std::move(path)), settings_(settings), handover_(std::make_unique<FrameHandover>(kQueueDepth)) {}

    ~GifRecorder() override {
        if (forked()) {
            // The parent's thread and the parent's file: this process lets
            // both be, without a call to the thread or a byte to the file.
            static_cast<void>(encoder_.release());
            static_cast<void>(handover_.release());  // its mutex may be held, its condition waited on
            stream_.forget();
            return;
        }
        stopEncoder();
        stream_.abandon();
    }

    bool start(std::string& error) {
        if (!stream_.open(path_, settings_.loop, error)) return false;
#ifdef QUORVAN_RECORDER_THREAD
        encoder_ = std::make_unique<std::thread>([this] { encode(); });
#endif
        return true;
    }

    void frame(const emulated::Snapshot& snapshot) override { record(snapshot); }
    void modeEnding(const emulated::Snapshot& last) override { record(last); }

    void finish(const emulated::Snapshot& last) override {
        if (finished_ || forked()) return;
        record(last);
        // The text screen the program returned to is left out; the last
        // graphics picture shows until it came. A program that showed only
        // text keeps its pictures.
        uint64_t endNs = timeline_;
        if (!held_.empty()) {
            if (recordedAny_) {
                endNs = held_.front().timeNs;
                dropHeld();
            } else {
                sendHeld();
            }
        }
        finished_ = true;
        stopEncoder();
        if (stopped_) return;  // already reported
        std::string error;
        if (encoderFailed_.load(std::memory_order_acquire)) {
            reportStop(stream_.failure());
        } else if (!stream_.close(endNs, error)) {
            std::fprintf(stderr, "QUORVAN: the recording %s could not be completed: %s; no file was written.\n",
                         path_.c_str(), error.c_str());
        }
    }

private:
    void record(const emulated::Snapshot& s) {
        if (finished_ || stopped_ || forked()) return;
        if (encoderFailed_.load(std::memory_order_acquire)) {
            reportStop(stream_.failure());
            return;
        }
        const size_t area = size_t{s.width} * s.height;
        if (area == 0 || s.indices.size() < area) return;
        // The timeline only moves forward, also when a fresh machine starts
        // its clock again.
        if (haveTime_ && s.timeNs > lastTimeNs_) timeline_ += s.timeNs - lastTimeNs_;
        haveTime_ = true;
        lastTimeNs_ = s.timeNs;

        const bool text = s.kind == emulated::DisplayKind::Text && !settings_.keepText;
        if (!text && !held_.empty()) {
            if (recordedAny_) {
                sendHeld();  // text between two graphics modes
            } else {
                // The screen the program started from: the recording starts
                // afresh with this picture.
                dropHeld();
                havePicture_ = false;
                canvasWidth_ = canvasHeight_ = 0;
            }
        }

        const bool newSize = !havePicture_ || s.width != width_ || s.height != height_;
        Rect rect;
        if (newSize) {
            canvasWidth_ = std::max<uint32_t>(canvasWidth_, s.width);
            canvasHeight_ = std::max<uint32_t>(canvasHeight_, s.height);
            rect = {0, 0, canvasWidth_, canvasHeight_};
        } else {
            rect = changedRect(previous_.data(), previousPalette_, s.indices.data(), s.palette, width_, height_);
            if (rect.empty()) return;
        }

        RecordedFrame frame = handover_->spare();
        frame.rect = rect;
        frame.palette = s.palette;
        frame.timeNs = timeline_;
        frame.pixels.resize(size_t{rect.width} * rect.height);
        if (rect.width > s.width || rect.height > s.height) {
            std::fill(frame.pixels.begin(), frame.pixels.end(), darkestIndex(s.palette));
        }
        const uint32_t copyWidth = std::min<uint32_t>(rect.width, s.width - rect.x);
        const uint32_t copyHeight = std::min<uint32_t>(rect.height, s.height - rect.y);
        for (uint32_t y = 0; y < copyHeight; ++y) {
            std::memcpy(frame.pixels.data() + size_t{y} * rect.width,
                        s.indices.data() + size_t{rect.y + y} * s.width + rect.x, copyWidth);
        }

        previous_.assign(s.indices.begin(), s.indices.begin() + static_cast<std::ptrdiff_t>(area));
        previousPalette_ = s.palette;
        width_ = s.width;
        height_ = s.height;
        havePicture_ = true;
        if (text) {
            heldBytes_ += frame.pixels.size();
            held_.push_back(std::move(frame));
            if (heldBytes_ > kHeldTextBudget) sendHeld();
            return;
        }
        send(std::move(frame));
    }

    void send(RecordedFrame&& frame) {
        recordedAny_ = true;
#ifdef QUORVAN_RECORDER_THREAD
        handover_->push(std::move(frame));
#else
        if (!stream_.add(frame)) encoderFailed_.store(true, std::memory_order_release);
#endif
    }

    void sendHeld() {
        for (RecordedFrame& frame : held_) send(std::move(frame));
        dropHeld();
    }

    void dropHeld() {
        held_.clear();
        heldBytes_ = 0;
    }

    // A child process that the program forked has a copy of the recorder
    // but not its thread; the recording is the parent's to complete.
    bool forked() const { return ::getpid() != owner_; }

    // The recorder's thread: encodes frames as they come.
    void encode() {
        RecordedFrame frame;
        bool failed = false;
        while (handover_->pop(frame)) {
            std::lock_guard<std::mutex> encoding(encodingLock());
            if (!failed && !stream_.add(frame)) {
                failed = true;
                encoderFailed_.store(true, std::memory_order_release);
            }
            handover_->recycle(std::move(frame));
        }
    }

    void stopEncoder() {
        if (!encoder_ || !encoder_->joinable()) return;
        handover_->close();
        encoder_->join();
    }

    void reportStop(const std::string& why) {
        stopped_ = true;
        std::fprintf(stderr, "QUORVAN: the recording %s stopped: %s; no file was written.\n", path_.c_str(),
                     why.c_str());
    }

    const std::string path_;
    const RecordingSettings settings_;
    const pid_t owner_ = ::getpid();
    // Used by the encoder's thread until it is joined, by the client's after.
    GifStream stream_;
    std::unique_ptr<FrameHandover> handover_;
    std::unique_ptr<std::thread> encoder_;
    std::atomic<bool> encoderFailed_{false};

    // The client's side: the last recorded picture and the timeline.
    std::vector<uint8_t> previous_;
    emulated::ShownPalette previousPalette_{};
    uint16_t width_ = 0, height_ = 0;
    uint32_t canvasWidth_ = 0, canvasHeight_ = 0;
    bool havePicture_ = false;
    bool haveTime_ = false;
    uint64_t lastTimeNs_ = 0;
    uint64_t timeline_ = 0;
    bool finished_ = false;
    bool stopped_ = false;
    // Text pictures not yet recorded, and whether any picture was.
    std::deque<RecordedFrame> held_;
    size_t heldBytes_ = 0;
    bool recordedAny_ = false;
};

}  // namespace

std::unique_ptr<Presenter> openRecording(const std::string& path, const RecordingSettings& settings,
                                         std::string& error) {
    auto recorder = std::make_unique<GifRecorder>(path, settings);
    if (!recorder->start(error)) return nullptr;
    return recorder;
}

}  // namespace quorvan::present
