// PNG files of monitor pictures: 8-bit indexed for the 256-colour modes (the
// pixels are the indices the adapter shows, the palette what each shows),
// 8-bit RGB for the text modes. Written for speed: the "up" filter and
// run-length deflate, which suit screen pictures of flat colour.
//
// A file appears only when it is complete; on failure `error` names the cause
// and nothing is left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/emulated/rgb.h"
#include "platform/emulated/scanout.h"
#include "platform/emulated/snapshot.h"

namespace quorvan::present {

// Indexed pixels and the colours of their indices.
struct IndexedPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    const uint8_t* indices = nullptr;  // `stride` bytes from one line to the next
    size_t stride = 0;
    const emulated::Rgb* palette = nullptr;
    unsigned colours = 256;            // palette entries, 1 to 256
    int transparentIndex = -1;         // an index written as fully transparent, or -1
};

bool writeIndexedPng(const std::string& path, const IndexedPicture& picture, std::string& error);

// Writes `picture` as an 8-bit RGB PNG.
bool writePng(const std::string& path, const emulated::Picture& picture, std::string& error);

// A snapshot as the monitor shows it: indexed in the 256-colour modes, RGB
// in the text modes.
bool writeSnapshotPng(const std::string& path, const emulated::Snapshot& snapshot, std::string& error);

}  // namespace quorvan::present
