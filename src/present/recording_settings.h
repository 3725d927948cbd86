// How a recording is made: whether it loops and whether it keeps the text
// screens around the program's graphics.
#pragma once

#include <cstdio>

namespace quorvan::present {

struct RecordingSettings {
    // QUORVAN_RECORD_LOOP: forever (the default) or once. A looping GIF
    // carries the application extension that asks viewers to play it again.
    bool loop = true;
    // QUORVAN_RECORD_TEXT: skip (the default) leaves out the text screens
    // before the first graphics mode and after the last one at the end;
    // keep records them too.
    bool keepText = false;
};

// Reads QUORVAN_RECORD_LOOP and QUORVAN_RECORD_TEXT. An invalid value gets
// one line on `errors` and the default is kept.
RecordingSettings recordingSettingsFromEnvironment(std::FILE* errors);

}  // namespace quorvan::present
