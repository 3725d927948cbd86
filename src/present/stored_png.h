// A PNG without compression: the same 8-bit RGB pictures as the libpng
// writer's, the image data in stored deflate blocks. The browser build,
// which has no libpng, writes these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/scanout.h"

namespace quorvan::present {

// The whole file; `picture` must not be empty.
std::vector<uint8_t> encodeStoredPng(const emulated::Picture& picture);

}  // namespace quorvan::present
