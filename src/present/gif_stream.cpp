/*
 * Turns a sequence of recorded rectangles into an animated GIF, holding a frame back until the
 * time of the next one gives its delay. A frame travels from add through write, which queues it
 * until the global palette is chosen, to emit, which puts out its control block, descriptor and
 * pixels. The screen size and palette written with the first frame are provisional; close
 * overwrites them in place after the last frame and then commits the file. A failed write ends the
 * recording: fail keeps the reason and abandons the file, and add returns false until open starts
 * anew.
 */
#include "present/gif_stream.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "present/gif_lzw.h"
#include "present/gif_pixels.h"

namespace quorvan::present {

namespace {

// giflib takes a returned count other than the one it asked for as a write error, so a failed
// write reports 0.
int writeToFile(GifFileType* gif, const GifByteType* bytes, int count) {
    auto* file = static_cast<PendingFile*>(gif->UserData);
    return file->write(bytes, static_cast<size_t>(count)) ? count : 0;
}

void fillMap(ColorMapObject* map, const emulated::ShownPalette& palette) {
    for (int i = 0; i < 256; ++i) map->Colors[i] = {palette[i].red, palette[i].green, palette[i].blue};
}

constexpr uint64_t kNsPerCentisecond = 10'000'000;

}  // namespace

GifStream::GifStream() : lzw_(std::make_unique<GifLzwEncoder>()) {}

GifStream::~GifStream() { abandon(); }

// Resets the state of an earlier recording, so one object can serve several in turn. The image
// data kept by writePixels may stay, since it depends only on pixels and code size.
bool GifStream::open(const std::string& path, bool loop, std::string& error) {
    abandon();
    loop_ = loop;
    waiting_.clear();
    waitingBytes_ = 0;
    failed_ = false;
    failure_.clear();
    framesWritten_ = 0;
    havePending_ = false;
    globalSettled_ = false;
    haveRun_ = false;
    screenWidth_ = screenHeight_ = 0;
    if (!file_.open(path, error)) return false;
    int code = 0;
    // giflib keeps the address of file_ as its user data, so this object must stay where it is
    // while gif_ is open.
    gif_ = EGifOpen(&file_, writeToFile, &code);
    globalMap_ = GifMakeMapObject(256, nullptr);
    localMap_ = GifMakeMapObject(256, nullptr);
    if (!gif_ || !globalMap_ || !localMap_) {
        error = gif_ ? "out of memory" : GifErrorString(code);
        abandon();
        return false;
    }
    // Asks for the GIF89a signature, which the extension blocks need. It must come before start,
    // because giflib writes the signature together with the screen descriptor.
    EGifSetGifVersion(gif_, true);
    return true;
}

// Rounds a time since the first frame to the nearest centisecond. Delays are differences of these
// values, so rounding errors do not add up: frames at 0, 16.7 and 33.3 ms give 0, 2 and 3, hence
// delays of 2 and 1. The subtraction is unsigned, so a time must not lie before originNs_.
uint64_t GifStream::centiseconds(uint64_t timeNs) const {
    return (timeNs - originNs_ + kNsPerCentisecond / 2) / kNsPerCentisecond;
}

// Runs once, before the first frame is held back. The table must have its full 256 entries
// already, as completeHeader later replaces it byte for byte without moving what follows.
bool GifStream::start(const RecordedFrame& first) {
    global_ = first.palette;
    fillMap(globalMap_, global_);
    originNs_ = first.timeNs;
    screenWidth_ = first.rect.x + first.rect.width;
    screenHeight_ = first.rect.y + first.rect.height;
    if (EGifPutScreenDesc(gif_, static_cast<int>(screenWidth_), static_cast<int>(screenHeight_), 8, 0, globalMap_) ==
        GIF_ERROR) {
        return fail(GifErrorString(gif_->Error));
    }
    return !loop_ || writeLoop();
}

// The application extension "NETSCAPE2.0" with sub-block 1 and a loop count
// of 0: play again without end.
bool GifStream::writeLoop() {
    static const GifByteType kName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kName, kName) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, sizeof kForever, kForever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
        return fail(GifErrorString(gif_->Error));
    }
    return true;
}

bool GifStream::add(RecordedFrame& frame) {
    if (failed_ || !gif_) return false;
    if (frame.rect.empty() || frame.pixels.size() < size_t{frame.rect.width} * frame.rect.height) {
        return fail("a frame without pixels");
    }
    if (!havePending_) {
        if (framesWritten_ == 0 && !start(frame)) return false;
    } else {
        // A frame stamped earlier than the one before it gives that one a delay of 0 instead of an
        // unsigned wrap.
        const uint64_t shown = std::max(frame.timeNs, pending_.timeNs);
        if (!write(pending_, centiseconds(shown) - centiseconds(pending_.timeNs))) return false;
    }
    std::swap(pending_, frame);
    havePending_ = true;
    return true;
}

bool GifStream::writeGraphicControl(uint32_t delay, bool transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = static_cast<int>(delay);
    // Index 0 is the value of the single pixel that writePause draws.
    control.TransparentColor = transparent ? 0 : NO_TRANSPARENT_COLOR;
    GifByteType bytes[4];
    EGifGCBToExtension(&control, bytes);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, bytes) == GIF_ERROR) {
        return fail(GifErrorString(gif_->Error));
    }
    return true;
}

// giflib keeps a copy of the last frame's local table and, for a frame
// without one, drops the pointer without freeing it; freeing it first keeps
// memory flat.
static void dropLocalTableCopy(GifFileType* gif) {
    if (gif->Image.ColorMap) {
        GifFreeMapObject(gif->Image.ColorMap);
        gif->Image.ColorMap = nullptr;
    }
}

// Until the global table is known, frames wait (their pixels move into the
// queue and `frame` comes back empty).
bool GifStream::write(RecordedFrame& frame, uint64_t delay) {
    if (globalSettled_) return emit(frame, delay);
    const uint64_t start = centiseconds(frame.timeNs);
    if (!haveRun_ || !(frame.palette == runPalette_)) {
        runPalette_ = frame.palette;
        runStartCs_ = start;
        haveRun_ = true;
    }
    // The run is measured to the end of this frame. With a palette showing since 20, a frame at 20
    // with delay 30 reaches 30 and waits; the next at 50 with delay 20 reaches 50 and settles it.
    const bool settled = start + delay - runStartCs_ >= kSettledPalette;
    // Counted before the move below, which takes the pixels out of the frame.
    waitingBytes_ += frame.pixels.size();
    waiting_.push_back({std::move(frame), delay});
    frame = RecordedFrame{};
    if (settled || waitingBytes_ > kWaitingBudget) return settle(runPalette_);
    return true;
}

// The global table is `global`: the waiting frames are written.
bool GifStream::settle(const emulated::ShownPalette& global) {
    global_ = global;
    globalSettled_ = true;
    // The loop runs over a local queue because a failing emit reaches abandon, which clears
    // waiting_ and would pull the frames from under it.
    std::deque<Waiting> frames = std::move(waiting_);
    waiting_.clear();
    waitingBytes_ = 0;
    for (const Waiting& w : frames) {
        if (!emit(w.frame, w.delay)) return false;
    }
    return true;
}

// Writes one frame whose delay is final. A delay of 70000 becomes 65535 on the frame itself and
// 4465 in writePause.
bool GifStream::emit(const RecordedFrame& frame, uint64_t delay) {
    const Rect& r = frame.rect;
    const bool ownColours = !(frame.palette == global_);
    if (ownColours) fillMap(localMap_, frame.palette);
    if (!writeGraphicControl(static_cast<uint32_t>(std::min<uint64_t>(delay, kLongestDelay)), false)) return false;
    dropLocalTableCopy(gif_);
    if (EGifPutImageDesc(gif_, static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                         static_cast<int>(r.height), false, ownColours ? localMap_ : nullptr) == GIF_ERROR) {
        return fail(GifErrorString(gif_->Error));
    }
    if (!writePixels({frame.pixels.data(), size_t{r.width} * r.height})) return false;
    ++framesWritten_;
    // Grows the final screen size; completeHeader writes it out at the end.
    screenWidth_ = std::max(screenWidth_, r.x + r.width);
    screenHeight_ = std::max(screenHeight_, r.y + r.height);
    return delay > kLongestDelay ? writePause(delay - kLongestDelay) : true;
}

// Pixels the same as the last image's (a palette cycled, nothing drawn) have
// the same image data, which is written again as it is.
bool GifStream::writePixels(std::span<const uint8_t> pixels) {
    // Read after the image descriptor is out, since the code size follows the table that image
    // uses.
    const int codeSize = gifCodeSize(gif_);
    if (codeSize == 0) return fail(GifErrorString(E_GIF_ERR_NO_COLOR_MAP));
    if (lastData_.empty() || codeSize != lastCodeSize_ || !std::equal(pixels.begin(), pixels.end(), lastPixels_.begin(), lastPixels_.end())) {
        // lastData_ views the encoder's own storage, so it must be replaced whenever encode runs
        // again.
        lastData_ = lzw_->encode(pixels, codeSize);
        lastCodeSize_ = codeSize;
        lastPixels_.assign(pixels.begin(), pixels.end());
    }
    return putGifImageData(gif_, lastData_) || fail(GifErrorString(gif_->Error));
}

// A pause too long for one delay goes on in frames of one transparent pixel,
// which leave the canvas as it is.
bool GifStream::writePause(uint64_t delay) {
    const uint8_t transparent = 0;
    while (delay > 0) {
        const uint64_t part = std::min<uint64_t>(delay, kLongestDelay);
        if (!writeGraphicControl(static_cast<uint32_t>(part), true)) return false;
        dropLocalTableCopy(gif_);
        if (EGifPutImageDesc(gif_, 0, 0, 1, 1, false, nullptr) == GIF_ERROR) return fail(GifErrorString(gif_->Error));
        // This replaces the remembered pixels: further pause frames repeat the same data, while a
        // larger frame after them is compressed afresh.
        if (!writePixels({&transparent, 1})) return false;
        ++framesWritten_;
        delay -= part;
    }
    return true;
}

bool GifStream::close(uint64_t endTimeNs, std::string& error) {
    if (!gif_ || failed_) {
        error = failed_ ? failure_ : "the recording is not open";
        abandon();
        return false;
    }
    if (!havePending_) {
        abandon();
        error = "nothing was recorded";
        return false;
    }
    const uint64_t end = std::max(endTimeNs, pending_.timeNs);
    const uint64_t delay = std::max(centiseconds(end) - centiseconds(pending_.timeNs), kShortestLastDelay);
    // A recording too short to settle a palette takes the one showing last. On failure, fail has
    // already abandoned the file and set failure_.
    if (!write(pending_, delay) || (!globalSettled_ && !settle(runPalette_))) {
        error = failure_;
        return false;
    }
    havePending_ = false;
    int code = 0;
    const int closed = EGifCloseFile(gif_, &code);  // writes the trailer and frees the encoder
    // Cleared before the result is looked at, because abandon would otherwise close the freed
    // encoder a second time.
    gif_ = nullptr;
    if (closed == GIF_ERROR) {
        // The reason is taken before abandon lets go of the file.
        error = file_.failed() ? file_.failure() : GifErrorString(code);
        abandon();
        return false;
    }
    if (!completeHeader()) {
        error = file_.failed() ? file_.failure() : "cannot complete the file header";
        abandon();
        return false;
    }
    GifFreeMapObject(globalMap_);
    GifFreeMapObject(localMap_);
    globalMap_ = localMap_ = nullptr;
    return file_.commit(error);
}

// The header as it stands at the end: the logical screen is the largest
// area the frames covered, the global table the settled palette.
bool GifStream::completeHeader() {
    // Low byte first, as GIF stores its numbers: a width of 640 becomes 128, 2.
    const uint8_t size[4] = {static_cast<uint8_t>(screenWidth_), static_cast<uint8_t>(screenWidth_ >> 8),
                             static_cast<uint8_t>(screenHeight_), static_cast<uint8_t>(screenHeight_ >> 8)};
    uint8_t table[768];
    for (unsigned i = 0; i < 256; ++i) {
        table[i * 3] = global_[i].red;
        table[i * 3 + 1] = global_[i].green;
        table[i * 3 + 2] = global_[i].blue;
    }
    // After the signature: width and height, then three bytes of flags,
    // background and aspect, then the global table.
    return file_.flush() && file_.seek(6) && file_.write(size, 4) && file_.seek(13) &&
           file_.write(table, sizeof table) && file_.flush();
}

// Returns false so that callers can end with it. The reason is stored before abandon, which leaves
// failed_ and failure_ alone for the caller to read.
bool GifStream::fail(const std::string& why) {
    failed_ = true;
    // giflib says only that a write failed; the file knows why.
    failure_ = file_.failed() ? file_.failure() : why;
    abandon();
    return false;
}

// The giflib objects are dropped unfreed, since EGifCloseFile would write a trailer into the
// parent's file. With the pointers null, the destructor's abandon skips them too.
void GifStream::forget() {
    gif_ = nullptr;
    globalMap_ = localMap_ = nullptr;
    havePending_ = false;
    waiting_.clear();
    file_.forget();
}

// May be called repeatedly and in any state, as the destructor, open and fail do. EGifCloseFile
// still writes its trailer through writeToFile, so the encoder must be closed before the file is
// abandoned.
void GifStream::abandon() {
    if (gif_) {
        EGifCloseFile(gif_, nullptr);
        gif_ = nullptr;
    }
    if (globalMap_) GifFreeMapObject(globalMap_);
    if (localMap_) GifFreeMapObject(localMap_);
    globalMap_ = localMap_ = nullptr;
    havePending_ = false;
    waiting_.clear();
    waitingBytes_ = 0;
    file_.abandon();
}

}  // namespace quorvan::present
