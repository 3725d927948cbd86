#include "present/frame_change.h"

#include <array>
#include <cstring>

#include "base/cpu_features.h"
#include "present/frame_change_neon.h"

namespace quorvan::present {

namespace {

// Most lines do not change: they are tested 32 pixels at a time without a
// branch per pixel.
bool shownLineChangedPortable(const uint8_t* a, const uint8_t* b, uint32_t width, const uint8_t* recoloured) {
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        unsigned any = 0;
        for (uint32_t k = x; k < x + 32; ++k) any |= unsigned(a[k] ^ b[k]) | recoloured[b[k]];
        if (any) return true;
    }
    for (; x < width; ++x) {
        if (a[x] != b[x] || recoloured[b[x]]) return true;
    }
    return false;
}

std::span<const ShownLineKernel> kernelTable() {
    static const ShownLineKernel kernels[] = {
        {"portable", shownLineChangedPortable, true},
#ifdef QUORVAN_ARM64
        {"neon", shownLineChangedNeon, cpuHas(CpuFeature::Neon)},
#endif
    };
    return kernels;
}

const ShownLineKernel& shownLineKernel() {
    static const ShownLineKernel& best = fastestSupported(kernelTable());
    return best;
}

// 1 for an entry whose colour changed, else 0.
using Recoloured = std::array<uint8_t, 256>;

// Without recoloured entries a pixel changed exactly where its index did,
// so whole lines compare with memcmp and ends of lines eight bytes at a time.
struct IndexChange {
    bool line(const uint8_t* a, const uint8_t* b, uint32_t width) const { return std::memcmp(a, b, width) != 0; }
    // First changed pixel of a changed line, looking no further than `limit`.
    uint32_t first(const uint8_t* a, const uint8_t* b, uint32_t limit) const {
        uint32_t x = 0;
        for (; x + 8 <= limit; x += 8) {
            uint64_t wa, wb;
            std::memcpy(&wa, a + x, 8);
            std::memcpy(&wb, b + x, 8);
            if (wa != wb) break;
        }
        while (x < limit && a[x] == b[x]) ++x;
        return x;
    }
    // One past the last changed pixel, looking no lower than `floor`.
    uint32_t end(const uint8_t* a, const uint8_t* b, uint32_t width, uint32_t floor) const {
        uint32_t x = width;
        for (; x >= floor + 8; x -= 8) {
            uint64_t wa, wb;
            std::memcpy(&wa, a + x - 8, 8);
            std::memcpy(&wb, b + x - 8, 8);
            if (wa != wb) break;
        }
        while (x > floor && a[x - 1] == b[x - 1]) --x;
        return x;
    }
};

// With recoloured entries a pixel changed where its index did or where it
// shows an entry whose colour changed.
struct ShownChange {
    const Recoloured& recoloured;
    bool at(const uint8_t* a, const uint8_t* b, uint32_t x) const { return a[x] != b[x] || recoloured[b[x]]; }
    ShownLineFunction changedLine;
    bool line(const uint8_t* a, const uint8_t* b, uint32_t width) const {
        return changedLine(a, b, width, recoloured.data());
    }
    uint32_t first(const uint8_t* a, const uint8_t* b, uint32_t limit) const {
        uint32_t x = 0;
        while (x < limit && !at(a, b, x)) ++x;
        return x;
    }
    uint32_t end(const uint8_t* a, const uint8_t* b, uint32_t width, uint32_t floor) const {
        uint32_t x = width;
        while (x > floor && !at(a, b, x - 1)) --x;
        return x;
    }
};

template <typename Change>
Rect bound(const Change& change, const uint8_t* before, const uint8_t* now, uint32_t width, uint32_t height) {
    auto lineOf = [width](const uint8_t* p, uint32_t y) { return p + size_t{y} * width; };
    uint32_t top = 0;
    while (top < height && !change.line(lineOf(before, top), lineOf(now, top), width)) ++top;
    if (top == height) return {};
    uint32_t bottom = height - 1;
    while (bottom > top && !change.line(lineOf(before, bottom), lineOf(now, bottom), width)) --bottom;
    // Each line narrows the search of the next: only pixels left of the
    // leftmost change so far, or right of the rightmost, still matter.
    uint32_t left = width, right = 0;
    for (uint32_t y = top; y <= bottom; ++y) {
        const uint8_t* a = lineOf(before, y);
        const uint8_t* b = lineOf(now, y);
        const uint32_t first = change.first(a, b, left);
        if (first < left) left = first;
        const uint32_t end = change.end(a, b, width, right);
        if (end > right) right = end;
    }
    if (left >= right) return {};
    return {left, top, right - left, bottom - top + 1};
}

}  // namespace

std::span<const ShownLineKernel> shownLineKernels() { return kernelTable(); }

Rect changedRect(const uint8_t* before, const emulated::ShownPalette& beforePalette, const uint8_t* now,
                 const emulated::ShownPalette& nowPalette, uint32_t width, uint32_t height) {
    if (width == 0 || height == 0) return {};
    Recoloured recoloured{};
    bool any = false;
    for (unsigned i = 0; i < 256; ++i) {
        recoloured[i] = beforePalette[i] == nowPalette[i] ? 0 : 1;
        any = any || recoloured[i];
    }
    if (!any) return bound(IndexChange{}, before, now, width, height);
    return bound(ShownChange{recoloured, shownLineKernel().changed}, before, now, width, height);
}

Rect changedRectByPixel(const uint8_t* before, const emulated::ShownPalette& beforePalette, const uint8_t* now,
                        const emulated::ShownPalette& nowPalette, uint32_t width, uint32_t height) {
    uint32_t left = width, right = 0, top = height, bottom = 0;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            const size_t i = size_t{y} * width + x;
            const bool changed = before[i] != now[i] || !(beforePalette[now[i]] == nowPalette[now[i]]);
            if (!changed) continue;
            if (x < left) left = x;
            if (x + 1 > right) right = x + 1;
            if (y < top) top = y;
            bottom = y + 1;
        }
    }
    if (left >= right) return {};
    return {left, top, right - left, bottom - top};
}

}  // namespace quorvan::present
