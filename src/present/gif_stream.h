// An animated GIF written as it goes (giflib): frames stream to the file one
// at a time, so memory stays flat however long the recording runs.
//
// - Each frame holds only its rectangle of the canvas and is left in place
//   for the next one to draw over.
// - A frame whose palette is not the global colour table carries its own
//   local table, and only such a frame. The global table is the first
//   palette the picture keeps for half a second, so that the brief palettes
//   of a program's start (the text mode, the firmware's defaults) do not
//   cost a table in every frame that follows; frames wait until it is known
//   (at most a few megabytes of them, then the palette showing is taken).
// - A looping recording carries the application extension that asks
//   viewers to play it again and again.
// - Delays come from the frames' times in centiseconds, rounded on the whole
//   timeline so that they never drift. A frame is written when the next one
//   arrives, because only then is its delay known; pauses longer than a GIF
//   delay can hold continue in transparent one-pixel frames. The last frame
//   shows at least one refresh of the monitor, never for no time at all.
// - The logical screen is the largest area any frame covered; it and the
//   global table are written into the header when the recording is
//   complete.
// - The file appears under its name only when it is complete.
// - giflib writes the file's blocks; the pixels are compressed by the
//   project's own LZW encoder (gif_lzw.h), which writes the same bytes as
//   giflib's, several times faster. A frame with the pixels of the frame
//   before (only colours changed) repeats its image data without
//   compressing again.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/emulated/snapshot.h"
#include "present/pending_file.h"
#include "present/recorded_frame.h"

struct GifFileType;
struct ColorMapObject;

namespace quorvan::present {

class GifLzwEncoder;

class GifStream {
public:
    GifStream();
    ~GifStream();
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    // Starts the file, to loop forever or to play once; false with `error`
    // set when it cannot be created.
    bool open(const std::string& path, bool loop, std::string& error);

    // Takes the frame (swapping its buffers with the frame it holds back, so
    // `frame` comes back with storage to reuse) and writes the one before
    // it. The first frame must start at (0, 0). False once writing failed.
    bool add(RecordedFrame& frame);

    // Writes the frame held back, shown until `endTimeNs`, completes the file
    // and gives it its name. False with `error` set when that failed; the
    // file is then removed.
    bool close(uint64_t endTimeNs, std::string& error);

    // Stops without a file.
    void abandon();
    // Lets go of the file and the encoder without touching either (in a
    // forked child, whose parent still writes them).
    void forget();

    bool failed() const { return failed_; }
    const std::string& failure() const { return failure_; }

    // Frames written so far.
    uint64_t framesWritten() const { return framesWritten_; }

    // Centiseconds a GIF delay can hold at most.
    static constexpr uint32_t kLongestDelay = 65535;
    // Centiseconds a palette must last to become the global table.
    static constexpr uint64_t kSettledPalette = 50;
    // Centiseconds the last frame shows at least: one refresh at 60 Hz,
    // rounded up.
    static constexpr uint64_t kShortestLastDelay = 2;
    // Bytes of frames that may wait for the global table.
    static constexpr size_t kWaitingBudget = size_t{16} << 20;

private:
    bool start(const RecordedFrame& first);
    bool writeLoop();
    bool write(RecordedFrame& frame, uint64_t delay);
    bool settle(const emulated::ShownPalette& global);
    bool emit(const RecordedFrame& frame, uint64_t delay);
    bool writeGraphicControl(uint32_t delay, bool transparent);
    bool writePause(uint64_t delay);
    bool writePixels(std::span<const uint8_t> pixels);
    bool completeHeader();
    bool fail(const std::string& why);
    uint64_t centiseconds(uint64_t timeNs) const;

    PendingFile file_;
    GifFileType* gif_ = nullptr;
    ColorMapObject* globalMap_ = nullptr;
    ColorMapObject* localMap_ = nullptr;
    std::unique_ptr<GifLzwEncoder> lzw_;
    std::vector<uint8_t> lastPixels_;     // of the image written last
    int lastCodeSize_ = 0;
    std::span<const uint8_t> lastData_;   // its image data, in lzw_
    emulated::ShownPalette global_{};
    bool globalSettled_ = false;
    emulated::ShownPalette runPalette_{};  // the palette of the frames lately written
    uint64_t runStartCs_ = 0;              // since when it shows
    bool haveRun_ = false;
    struct Waiting {
        RecordedFrame frame;
        uint64_t delay;
    };
    std::deque<Waiting> waiting_;          // written when the global table is known
    size_t waitingBytes_ = 0;
    bool loop_ = true;
    RecordedFrame pending_;
    bool havePending_ = false;
    uint64_t originNs_ = 0;
    uint32_t screenWidth_ = 0, screenHeight_ = 0;
    uint64_t framesWritten_ = 0;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace quorvan::present
