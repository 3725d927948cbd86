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
//
// Unless the settings keep them, the text screens before the first graphics
// mode (the shell the program started from) and after the last one (the
// screen it returns to at its end) are left out: text pictures after a
// graphics mode are held back until the next graphics picture comes, and
// dropped at the end, where the last graphics picture then shows until the
// moment the text screen replaced it. A program that never leaves text mode
// is recorded as it is. Held text pictures beyond a few megabytes are
// recorded after all, so memory stays flat.
#pragma once

#include <memory>
#include <string>

#include "present/presenter.h"
#include "present/recording_settings.h"

namespace quorvan::present {

// Starts a recording to `path`; null with `error` set when the file cannot
// be created. The file appears when the presenter is finished.
std::unique_ptr<Presenter> openRecording(const std::string& path, const RecordingSettings& settings,
                                         std::string& error);

}  // namespace quorvan::present
