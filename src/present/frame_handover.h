// The one hand-over point between the client's thread, which takes the
// pictures, and a recorder's thread, which encodes them (as GIF or in any
// other format): a short queue of frame copies, and the buffers of encoded
// frames coming back for reuse, so that a long recording allocates nothing
// after its first frames. When the encoder falls behind, the client waits
// rather than dropping a frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "present/recorded_frame.h"

namespace quorvan::present {

class FrameHandover {
public:
    explicit FrameHandover(size_t depth) : depth_(depth), waiting_(depth) { spares_.reserve(depth + 2); }

    // Client: a frame to fill, with storage from an encoded one if any.
    RecordedFrame spare() {
        std::lock_guard lock(mutex_);
        if (spares_.empty()) return {};
        RecordedFrame frame = std::move(spares_.back());
        spares_.pop_back();
        return frame;
    }

    // Client: queues a frame, waiting while `depth` frames wait already.
    void push(RecordedFrame&& frame) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return count_ < depth_; });
        waiting_[(first_ + count_) % depth_] = std::move(frame);
        ++count_;
        ready_.notify_one();
    }

    // Client: no more frames come.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }

    // Encoder: the next frame; false once closed and every frame is taken.
    bool pop(RecordedFrame& frame) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return count_ > 0 || closed_; });
        if (count_ == 0) return false;
        frame = std::move(waiting_[first_]);
        first_ = (first_ + 1) % depth_;
        --count_;
        room_.notify_one();
        return true;
    }

    // Encoder: a frame whose storage the client may reuse.
    void recycle(RecordedFrame&& frame) {
        std::lock_guard lock(mutex_);
        if (spares_.size() < depth_ + 2) spares_.push_back(std::move(frame));
    }

private:
    const size_t depth_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::vector<RecordedFrame> waiting_;  // a ring of `depth_` places
    size_t first_ = 0, count_ = 0;
    std::vector<RecordedFrame> spares_;
    bool closed_ = false;
};

}  // namespace quorvan::present
