// The browser build has no giflib and no threads: it records no GIF.
#include "present/gif_recorder.h"

namespace quorvan::present {

std::unique_ptr<Presenter> openRecording(const std::string& /*path*/, const RecordingSettings& /*settings*/,
                                         std::string& error) {
    error = "the browser build records no animated GIF";
    return nullptr;
}

}  // namespace quorvan::present
