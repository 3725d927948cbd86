// The recording presenter: an animated GIF of what the monitor shows.
//
// Every picture the host hands over (each retrace, the last picture of a
// mode, the final one) is compared with the last recorded one; where the
// picture changed, the changed rectangle is copied and handed to the
// recorder's own thread, which encodes it and streams it to the file. So the
// client pays for a comparison and a copy, and memory stays flat however
// long the recording runs.
//
// A mode of a new size starts with a whole frame. When the new mode is
// smaller than the canvas so far, the rest of the canvas is cleared to the
// darkest colour of the palette.
#pragma once

#include <memory>
#include <string>

#include "present/presenter.h"

namespace quorvan::present {

// Starts a recording to `path`; null with `error` set when the file cannot
// be created. The file appears when the presenter is finished.
std::unique_ptr<Presenter> openRecording(const std::string& path, std::string& error);

}  // namespace quorvan::present
