// A snapshot drawn into a window-sized XRGB8888 buffer by the window's
// geometry: each picture pixel repeated `scale` times across, each window
// row showing the picture line under it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/emulated/snapshot.h"
#include "present/window_geometry.h"

namespace quorvan::present {

// `out` holds g.height rows of `pitch` pixels (pitch >= g.width). The
// snapshot must have the geometry's picture size.
void drawScaledFrame(const emulated::Snapshot& snapshot, const WindowGeometry& g, uint32_t* out, size_t pitch);

}  // namespace quorvan::present
