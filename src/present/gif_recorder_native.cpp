#include "present/gif_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "present/frame_change.h"
#include "present/frame_handover.h"
#include "present/gif_stream.h"

namespace quorvan::present {

namespace {

// Frames that may wait for the encoder before the client waits for it.
constexpr size_t kQueueDepth = 4;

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
    explicit GifRecorder(std::string path)
        : path_(std::move(path)), handover_(std::make_unique<FrameHandover>(kQueueDepth)) {}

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
        if (!stream_.open(path_, error)) return false;
        encoder_ = std::make_unique<std::thread>([this] { encode(); });
        return true;
    }

    void frame(const emulated::Snapshot& snapshot) override { record(snapshot); }
    void modeEnding(const emulated::Snapshot& last) override { record(last); }

    void finish(const emulated::Snapshot& last) override {
        if (finished_ || forked()) return;
        record(last);
        finished_ = true;
        stopEncoder();
        if (stopped_) return;  // already reported
        std::string error;
        if (encoderFailed_.load(std::memory_order_acquire)) {
            reportStop(stream_.failure());
        } else if (!stream_.close(timeline_, error)) {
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
        handover_->push(std::move(frame));
    }

    // A child process that the program forked has a copy of the recorder
    // but not its thread; the recording is the parent's to complete.
    bool forked() const { return ::getpid() != owner_; }

    // The recorder's thread: encodes frames as they come.
    void encode() {
        RecordedFrame frame;
        bool failed = false;
        while (handover_->pop(frame)) {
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
};

}  // namespace

std::unique_ptr<Presenter> openRecording(const std::string& path, std::string& error) {
    auto recorder = std::make_unique<GifRecorder>(path);
    if (!recorder->start(error)) return nullptr;
    return recorder;
}

}  // namespace quorvan::present
