// A frame as a recording keeps it: the rectangle of the picture that changed,
// its indices and the colour of every index, and when it was shown. The
// client's thread makes it from a snapshot and hands it over
// (frame_handover.h) to whichever encoder runs on the other side.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/emulated/snapshot.h"
#include "present/frame_change.h"

namespace quorvan::present {

struct RecordedFrame {
    Rect rect;                        // where the pixels go on the canvas
    std::vector<uint8_t> pixels;      // rect.width * rect.height indices, line by line
    emulated::ShownPalette palette{}; // the colour of every index
    uint64_t timeNs = 0;              // when the picture was shown; never less than the frame before
};

}  // namespace quorvan::present
