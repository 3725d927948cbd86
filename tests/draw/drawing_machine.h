// A fresh machine in 640 x 480 with the frame buffer mapped, and small helpers
// to look at the pixels the library wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {

inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr uint32_t kFrameBytes = kWidth * kHeight;

// Starts a machine in VBE mode 101h (640 x 480, bytes per line 640) with the
// frame buffer as the video selector, and returns the frame buffer.
inline std::span<uint8_t> startDrawingMachine(int16_t width = kWidth, int16_t height = kHeight) {
    startMachine();
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(width, height);
    CREATEVSEG();
    uint32_t size = 0;
    uint8_t* memory = qv_machine_video_memory(&size);
    return {memory, size};
}

// Offsets at which two equally long byte ranges differ.
inline std::vector<uint32_t> differingOffsets(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) out.push_back(static_cast<uint32_t>(i));
    return out;
}

inline uint32_t at(int x, int y) { return static_cast<uint32_t>(y * kWidth + x); }

// An Image or Sprite block: 16-bit width and height, then the pixels.
inline std::vector<uint8_t> makeBlock(int16_t width, int16_t height, std::span<const uint8_t> pixels = {}) {
    size_t count = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::vector<uint8_t> block(4 + count, 0);
    std::memcpy(block.data(), &width, 2);
    std::memcpy(block.data() + 2, &height, 2);
    if (!pixels.empty()) std::memcpy(block.data() + 4, pixels.data(), std::min(count, pixels.size()));
    return block;
}

inline int16_t blockWidth(const std::vector<uint8_t>& block) {
    int16_t v;
    std::memcpy(&v, block.data(), 2);
    return v;
}
inline int16_t blockHeight(const std::vector<uint8_t>& block) {
    int16_t v;
    std::memcpy(&v, block.data() + 2, 2);
    return v;
}

}  // namespace quorvan::testing
