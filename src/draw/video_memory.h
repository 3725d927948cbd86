// The pixel address rule and the memory that drawing goes to.
//
// Pixel (x, y) lies at offset y * bytesPerLine + x of the memory that
// videoSelector designates: y and x read as unsigned 16-bit numbers, the
// product and the sum formed in 32 bits; one line down is bytesPerLine
// further, added in 32 bits. Every drawing routine resolves the selector once
// per call and cuts each run of pixels to the memory behind it, so nothing
// outside that memory is ever read or written; inside it every pixel lands
// where the rule says.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "frame/hints.h"
#include "frame/library_state.h"
#include "platform/platform.h"

namespace quorvan::draw {

// Offset of pixel (x, y) by the pixel address rule.
constexpr uint32_t pixelOffset(int16_t x, int16_t y, uint32_t bytesPerLine) {
    return static_cast<uint32_t>(static_cast<uint16_t>(y)) * (bytesPerLine & 0xFFFFu) + static_cast<uint16_t>(x);
}

// The part of a run of consecutive bytes that lies inside the memory. Offsets
// are unsigned, so a run is only ever cut at its right end.
struct Run {
    uint8_t* pixels;
    uint32_t count;
};

class VideoMemory {
public:
    // The memory of the current videoSelector, with the current bytesPerLine.
    static VideoMemory current() {
        const LibraryState& s = state();
        std::span<uint8_t> bytes = platform().resolveSelector(s.videoSelector);
        if (bytes.empty()) [[unlikely]] {
            hints::give(hints::Hint::kNoFrameBuffer,
                        "drawing while the video selector (%04Xh) covers no memory draws nothing; map the frame "
                        "buffer with GETMODEINFO, SETPARAMS and CREATEVSEG first.",
                        s.videoSelector);
        }
        return VideoMemory(bytes, s.bytesPerLine);
    }

    VideoMemory(std::span<uint8_t> bytes, uint32_t bytesPerLine) : bytes_(bytes), bytesPerLine_(bytesPerLine) {}

    std::span<uint8_t> bytes() const { return bytes_; }
    uint32_t bytesPerLine() const { return bytesPerLine_; }

    // The run of `count` bytes from `offset`, cut to the memory. A run that
    // lies wholly outside comes back with count 0.
    Run cut(uint32_t offset, uint64_t count) const {
        uint64_t size = bytes_.size();
        if (offset >= size || count == 0) return {nullptr, 0};
        uint64_t end = std::min<uint64_t>(uint64_t{offset} + count, size);
        return {bytes_.data() + offset, static_cast<uint32_t>(end - offset)};
    }

    // Visits `rows` runs of `count` bytes, the first at `firstOffset`, each
    // next one `stride` bytes after the previous start (32-bit offsets).
    // `visit(row, run)` is called for every row that keeps at least one byte.
    template <typename Visit>
    void forEachRow(uint32_t firstOffset, uint64_t count, uint64_t rows, uint32_t stride, Visit&& visit) const {
        if (count == 0 || bytes_.empty()) return;
        uint32_t offset = firstOffset;
        for (uint64_t row = 0; row < rows; ++row, offset += stride) {
            Run run = cut(offset, count);
            if (run.count != 0) visit(row, run);
        }
    }

    // Like forEachRow, for callers whose source (if any) also runs on without
    // gaps: when the rows follow each other directly (stride == count) and no
    // row start wraps past 4 GB, they are visited as one run from row 0, so a
    // whole-width bar is one fill.
    template <typename Visit>
    void forEachRun(uint32_t firstOffset, uint64_t count, uint64_t rows, uint32_t stride, Visit&& visit) const {
        if (count == 0 || rows == 0 || bytes_.empty()) return;
        if (stride == count && uint64_t{firstOffset} + count * rows <= (uint64_t{1} << 32)) {
            Run run = cut(firstOffset, count * rows);
            if (run.count != 0) visit(uint64_t{0}, run);
            return;
        }
        forEachRow(firstOffset, count, rows, stride, visit);
    }

private:
    std::span<uint8_t> bytes_;
    uint32_t bytesPerLine_;
};

}  // namespace quorvan::draw
