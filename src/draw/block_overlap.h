// Whether a block that a call reads lies in memory that the same call writes.
// Block routines give the result of their plain reading, byte by byte and
// row by row, every source byte read when its turn comes; the fast forms (a
// vector blend, memmove) read ahead, so a block that overlaps what the call
// writes takes the plain loop instead. One test per call, before the loops.
#pragma once

#include <cstddef>
#include <cstdint>

#include "draw/video_memory.h"

namespace quorvan::draw {

// [a, a + aSize) and [b, b + bSize) share at least one byte.
inline bool rangesOverlap(const void* a, size_t aSize, const void* b, size_t bSize) {
    const uintptr_t a0 = reinterpret_cast<uintptr_t>(a), b0 = reinterpret_cast<uintptr_t>(b);
    return aSize != 0 && bSize != 0 && a0 < b0 + bSize && b0 < a0 + aSize;
}

// Whether [block, block + size) may share a byte with the rows that
// video.forEachRow(firstOffset, count, rows, stride, ...) visits: the span
// from the first row's start to the last row's end, or all of the memory
// when the row starts wrap past 4 GB.
inline bool blockMeetsRows(const VideoMemory& video, uint32_t firstOffset, uint64_t count, uint64_t rows,
                           uint32_t stride, const uint8_t* block, size_t size) {
    const std::span<uint8_t> memory = video.bytes();
    if (count == 0 || rows == 0 || !rangesOverlap(memory.data(), memory.size(), block, size)) return false;
    const uint64_t end = uint64_t{firstOffset} + (rows - 1) * uint64_t{stride} + count;
    if (end > (uint64_t{1} << 32) || firstOffset >= memory.size()) return end > (uint64_t{1} << 32);
    const uint64_t last = end < memory.size() ? end : memory.size();
    return rangesOverlap(memory.data() + firstOffset, static_cast<size_t>(last - firstOffset), block, size);
}

}  // namespace quorvan::draw
