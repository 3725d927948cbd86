// The animated GIF of a run, decoded with giflib, against the PNG captures of
// the same moments: index for index and palette for palette, each frame with
// its delay, only the changed rectangle stored, a local colour table exactly
// where the palette differs from the first one.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/emulated/pixel_formats.h"
#include "present/capture_files.h"
#include "present/capture_host.h"
#include "present/frame_change.h"
#include "present/gif_recorder.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/child_process.h"

namespace quorvan::testing {
namespace {

constexpr uint64_t kCs = 10'000'000;

uint32_t centiseconds(uint64_t ns) { return static_cast<uint32_t>((ns + kCs / 2) / kCs); }

// The colour every entry of the band starts with.
void bandColour(int step, uint8_t entry, uint8_t rgb[3]) {
    const int k = (entry - 16 + step) & 15;
    rgb[0] = static_cast<uint8_t>(k * 4);
    rgb[1] = static_cast<uint8_t>(63 - k * 4);
    rgb[2] = static_cast<uint8_t>((k * 9) & 63);
}

void cycleBand(int step) {
    for (uint8_t e = 16; e < 32; ++e) {
        uint8_t rgb[3];
        bandColour(step, e, rgb);
        SETRGBREG(e, rgb[0], rgb[1], rgb[2], 0);
    }
}

// Whether `now` shows anything other than `before`.
bool pictureChanged(const emulated::Snapshot& before, const emulated::Snapshot& now) {
    if (before.width != now.width || before.height != now.height) return true;
    return !present::changedRect(before.indices.data(), before.palette, now.indices.data(), now.palette, now.width,
                                 now.height)
                .empty();
}

// The moments the recording must hold: the first, and every later one whose
// picture differs from the one recorded before it.
std::vector<const Moment*> changedMoments(const std::deque<Moment>& moments) {
    std::vector<const Moment*> out;
    for (const Moment& m : moments) {
        if (out.empty() || pictureChanged(out.back()->picture, m.picture)) out.push_back(&m);
    }
    return out;
}

// Which frames carry a local table: those whose palette is not the global
// table, which is the first palette that shows for half a second (or, when
// none does, the palette showing at the end).
std::vector<bool> expectedLocalTables(const GifFile& gif, const std::vector<const Moment*>& frames) {
    bool settled = false;
    emulated::ShownPalette global{}, run{};
    uint32_t runStart = 0;
    for (size_t k = 0; k < frames.size() && !settled; ++k) {
        const emulated::ShownPalette& palette = frames[k]->picture.palette;
        if (k == 0 || !(palette == run)) {
            run = palette;
            runStart = gif.frames[k].startCs;
        }
        if (gif.frames[k].startCs + gif.frames[k].delayCs - runStart >= 50) settled = true;
    }
    global = run;
    EXPECT_TRUE(gif.global == global) << "the global table is not the settled palette";
    std::vector<bool> local;
    for (const Moment* m : frames) local.push_back(!(m->picture.palette == global));
    return local;
}

// Plays a GIF frame's canvas against the moment's PNG capture.
void expectFrameShowsMoment(const GifFile& gif, const GifFrame& frame, const Moment& moment, const std::string& name) {
    const PngFile png = readPngFile(moment.png);
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.width, moment.picture.width);
    const std::vector<uint8_t> shown = cropCanvas(frame.canvas, gif.width, png.width, png.height);
    if (png.colorType == PNG_COLOR_TYPE_PALETTE) {
        ASSERT_EQ(png.palette.size(), 256u) << name;
        emulated::ShownPalette pngPalette;
        std::copy(png.palette.begin(), png.palette.end(), pngPalette.begin());
        EXPECT_TRUE(frame.colours == pngPalette) << name << ": the frame's colour table is not the PNG's palette";
        EXPECT_TRUE(samePicture(name, shown, png.pixels, png.width, png.height, pngPalette));
    } else {
        // Text modes are captured as RGB: compare the colours shown.
        std::vector<uint8_t> rgb(shown.size() * 3);
        emulated::indicesToRgb24(shown.data(), shown.size(), frame.colours, rgb.data());
        EXPECT_TRUE(rgb == png.pixels) << name << ": the text screen shows other colours";
    }
}

// A scripted client: a status area split off at the bottom, a band of
// cycled colours, panning, the split moved, the pixel mask, a small bar,
// mode 13h, and text mode at the end.
void runScript(CaptureHost& host) {
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    SETVIRTUAL(1024, 960, 20);
    CREATEVSEG();
    uint8_t* video = qv_machine_video_memory(nullptr);
    for (uint32_t y = 0; y < 960; ++y) {
        for (uint32_t x = 0; x < 1024; ++x) video[y * 1024 + x] = static_cast<uint8_t>(64 + ((x / 8 + y / 8) & 63));
    }
    for (uint32_t y = 0; y < 20; ++y) std::memset(video + y * 1024, 200, 1024);          // the status area
    for (uint32_t y = 120; y < 160; ++y) {
        for (uint32_t x = 40; x < 600; ++x) video[y * 1024 + x] = static_cast<uint8_t>(16 + (x / 35) % 16);
    }
    cycleBand(0);
    SCROLLTO(0, 20);
    qv_machine_wait_retrace();
    for (int step = 1; step <= 17; ++step) {  // one whole turn and one more step
        cycleBand(step);
        qv_machine_wait_retrace();
    }
    for (int16_t x = 4; x <= 12; x += 4) {
        SCROLLTO(x, static_cast<int16_t>(20 + x));
        qv_machine_wait_retrace();
    }
    // The split moves up: line compare 400 instead of 459.
    qv_machine_outp(0x3D4, 0x18);
    qv_machine_outp(0x3D5, 0x90);
    qv_machine_wait_retrace();
    for (int i = 0; i < 40; ++i) qv_machine_wait_retrace();  // nothing changes; the palette settles
    qv_machine_outp(0x3C6, 0xF0);
    qv_machine_wait_retrace();
    qv_machine_outp(0x3C6, 0xFF);
    qv_machine_wait_retrace();
    SETCOL(5);
    BAR(300, 300, 309, 303);
    qv_machine_wait_retrace();

    SETMODE(0x13);
    uint8_t* screen = host.pc().memory().conventional.data() + emulated::kGraphicsWindow;
    for (uint32_t i = 0; i < 64000; ++i) screen[i] = static_cast<uint8_t>(16 + (i / 320) % 16);
    qv_machine_wait_retrace();
    for (int step = 1; step <= 3; ++step) {
        cycleBand(step);
        qv_machine_wait_retrace();
    }
    SETMODE(3);
    host.pc().consoleWrite({reinterpret_cast<const uint8_t*>("All done.\r\n"), 11});
    qv_machine_wait_retrace();
    host.finish();
}

class GifRecording : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::string gifPath = folder.path("run.gif");
};

// The moments a recording holds: all of them with the text screens kept;
// by default those from the first graphics picture to the last one, and
// the time when the text screen replaced it.
struct Selection {
    std::vector<const Moment*> changed;
    uint64_t endNs = 0;
};

Selection selectMoments(const std::deque<Moment>& moments, bool keepText) {
    size_t first = 0, last = moments.size() - 1;
    if (!keepText) {
        auto graphics = [](const Moment& m) { return m.picture.kind != emulated::DisplayKind::Text; };
        first = static_cast<size_t>(std::find_if(moments.begin(), moments.end(), graphics) - moments.begin());
        last = moments.size() - 1 -
               static_cast<size_t>(std::find_if(moments.rbegin(), moments.rend(), graphics) - moments.rbegin());
    }
    const std::deque<Moment> kept(moments.begin() + static_cast<std::ptrdiff_t>(first),
                                  moments.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    Selection s;
    static std::deque<Moment> storage;  // keeps the copies alive for the pointers
    storage = kept;
    s.changed = changedMoments(storage);
    s.endNs = last + 1 < moments.size() ? moments[last + 1].picture.timeNs : moments.back().picture.timeNs;
    return s;
}

TEST_F(GifRecording, EveryChangedMomentPlaysAsItsPngCapture) {
    struct Case {
        const char* name;
        present::RecordingSettings settings;
    };
    const Case cases[] = {
        {"by default", {}},
        {"text kept, played once", {false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureHost host(folder.path());
        std::string error;
        std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, c.settings, error);
        ASSERT_TRUE(recorder) << error;
        host.present(*recorder);
        runScript(host);
        recorder.reset();

        for (const std::string& name : folder.names()) EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        const GifFile gif = readGifFile(gifPath);
        ASSERT_TRUE(gif.ok) << gif.error;
        const std::vector<uint8_t> bytes = fileContents(gifPath);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        // Kept text frames widen the canvas to the text screen's 9-dot cells.
        const uint32_t canvasWidth = c.settings.keepText ? 720u : 640u;
        EXPECT_EQ(gif.width, canvasWidth);
        EXPECT_EQ(gif.height, 480u);
        EXPECT_EQ(gif.loops, c.settings.loop);

        const Selection selection = selectMoments(host.moments(), c.settings.keepText);
        const std::vector<const Moment*>& expected = selection.changed;
        ASSERT_EQ(gif.frames.size(), expected.size());
        EXPECT_EQ(expected.front()->picture.kind == emulated::DisplayKind::Text, c.settings.keepText);
        EXPECT_EQ(expected.back()->picture.kind == emulated::DisplayKind::Text, c.settings.keepText);
        const uint64_t origin = expected.front()->picture.timeNs;
        const std::vector<bool> localTables = expectedLocalTables(gif, expected);
        int partFrames = 0;
        for (size_t k = 0; k < expected.size(); ++k) {
            const GifFrame& frame = gif.frames[k];
            const Moment& moment = *expected[k];
            const std::string name = "GifRecording-frame" + std::to_string(k);
            SCOPED_TRACE(name + " from " + moment.png);
            EXPECT_EQ(frame.disposal, 1);
            EXPECT_EQ(frame.startCs, centiseconds(moment.picture.timeNs - origin));
            const bool lastFrame = k + 1 == expected.size();
            const uint64_t next = lastFrame ? selection.endNs : expected[k + 1]->picture.timeNs;
            uint32_t delay = centiseconds(next - origin) - centiseconds(moment.picture.timeNs - origin);
            if (lastFrame) delay = std::max(delay, 2u);  // one refresh at least
            EXPECT_EQ(frame.delayCs, delay);
            expectFrameShowsMoment(gif, frame, moment, name);
            EXPECT_EQ(frame.localTable, localTables[k]);
            if (frame.localTable) {
                EXPECT_FALSE(frame.colours == gif.global);
            }
            // Only the changed rectangle, except where a mode of a new size
            // starts: then the whole canvas.
            const bool newSize = k == 0 || moment.picture.width != expected[k - 1]->picture.width ||
                                 moment.picture.height != expected[k - 1]->picture.height;
            if (newSize) {
                EXPECT_EQ(frame.left, 0u);
                EXPECT_EQ(frame.top, 0u);
                // The whole canvas; text mode first when kept.
                EXPECT_EQ(frame.width, canvasWidth);
                EXPECT_EQ(frame.height, k == 0 && c.settings.keepText ? 400u : 480u);
            } else {
                const emulated::Snapshot& before = expected[k - 1]->picture;
                const present::Rect r = present::changedRectByPixel(
                    before.indices.data(), before.palette, moment.picture.indices.data(), moment.picture.palette,
                    moment.picture.width, moment.picture.height);
                EXPECT_EQ((present::Rect{frame.left, frame.top, frame.width, frame.height}), r);
                partFrames += r.width < moment.picture.width || r.height < moment.picture.height;
            }
        }
        // The script makes sure each kind of frame occurs.
        EXPECT_GT(std::count(localTables.begin(), localTables.end(), true), 5);
        EXPECT_GT(std::count(localTables.begin(), localTables.end(), false), 3);
        EXPECT_GT(partFrames, 5);
        EXPECT_LT(expected.size(), host.moments().size());  // unchanged retraces make no frame
    }
}

TEST_F(GifRecording, TheColourCycleStoresOnlyTheBand) {
    CaptureHost host(folder.path());
    SETVESAMODE(0x4101);
    uint8_t* video = qv_machine_video_memory(nullptr);
    for (uint32_t y = 200; y < 230; ++y) {
        for (uint32_t x = 100; x < 164; ++x) video[y * 640 + x] = static_cast<uint8_t>(16 + (x - 100) / 4);
    }
    cycleBand(0);
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    host.present(*recorder);
    host.time().advance(1'000'000'000);  // the first palette shows for a second: the global table
    for (int step = 1; step <= 16; ++step) {
        cycleBand(step);
        qv_machine_wait_retrace();
    }
    host.finish();
    recorder.reset();
    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 17u);
    EXPECT_FALSE(gif.frames[0].localTable);
    for (size_t k = 1; k < gif.frames.size(); ++k) {
        const GifFrame& f = gif.frames[k];
        EXPECT_EQ((present::Rect{f.left, f.top, f.width, f.height}), (present::Rect{100, 200, 64, 30})) << k;
        // After a whole turn the palette is the global one again.
        EXPECT_EQ(f.localTable, k != 16) << k;
    }
    // Each delay runs to the next picture's time; the last to the end.
    const std::deque<Moment>& m = host.moments();
    const uint64_t origin = m.front().picture.timeNs;
    for (size_t k = 0; k + 1 < gif.frames.size(); ++k) {
        EXPECT_EQ(gif.frames[k].delayCs,
                  centiseconds(m[k + 1].picture.timeNs - origin) - centiseconds(m[k].picture.timeNs - origin))
            << k;
    }
}

TEST_F(GifRecording, PausesLongerThanADelayHoldGoOnInTransparentFrames) {
    CaptureHost host(folder.path());
    SETVESAMODE(0x4101);
    uint8_t* video = qv_machine_video_memory(nullptr);
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    host.present(*recorder);
    host.time().advance(1500ull * 1'000'000'000);  // 25 minutes: 150000 cs
    video[0] = 9;
    qv_machine_wait_retrace();
    host.finish();
    recorder.reset();
    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    const std::deque<Moment>& m = host.moments();
    const uint32_t pause = centiseconds(m[m.size() - 2].picture.timeNs - m.front().picture.timeNs);
    ASSERT_GT(pause, 2u * 65535);
    // The first picture, two pauses of one transparent pixel, the change.
    ASSERT_EQ(gif.frames.size(), 4u);
    EXPECT_EQ(gif.frames[0].delayCs, 65535u);
    EXPECT_TRUE(gif.frames[1].transparent);
    EXPECT_TRUE(gif.frames[2].transparent);
    EXPECT_EQ(gif.frames[1].delayCs, 65535u);
    EXPECT_EQ(gif.frames[3].startCs, pause);
    EXPECT_EQ(gif.frames[3].canvas[0], 9);
    EXPECT_TRUE(gif.frames[2].canvas == gif.frames[0].canvas);
}

TEST_F(GifRecording, AForkedChildLeavesTheRecordingToItsParent) {
    CaptureHost host(folder.path());
    SETVESAMODE(0x4101);
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    host.present(*recorder);
    uint8_t* video = qv_machine_video_memory(nullptr);
    video[0] = 1;
    qv_machine_wait_retrace();
    // The child ends its copy of the recorder, as a program's exit would,
    // and flushes every stream of the C library, as exit() does.
    const ChildResult child = runInChild([&] {
        video[1] = 2;
        qv_machine_wait_retrace();
        host.finish();
        recorder.reset();
        std::fflush(nullptr);
    });
    EXPECT_EQ(child.exitCode, 42) << child.errors;
    // The parent's file is still being written, under its temporary name.
    std::vector<std::string> pending;
    for (const std::string& name : folder.names()) {
        if (name.rfind("run.gif", 0) == 0) pending.push_back(name);
    }
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_NE(pending[0].find(".partial"), std::string::npos) << pending[0];
    video[2] = 3;
    qv_machine_wait_retrace();
    host.finish();
    recorder.reset();
    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[2].canvas[1], 0);  // nothing of the child's
    EXPECT_EQ(gif.frames[2].canvas[2], 3);
}

TEST_F(GifRecording, AnUnwritablePathIsRefusedAtOnce) {
    std::string error;
    EXPECT_FALSE(present::openRecording(folder.path("missing/run.gif"), {}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(GifRecording, ARecordingThatSawNothingLeavesNoFile) {
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    ::testing::internal::CaptureStderr();
    recorder->finish(emulated::Snapshot{});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nothing was recorded"), std::string::npos) << err;
    recorder.reset();
    EXPECT_TRUE(folder.names().empty());
}

TEST_F(GifRecording, AFreshMachineWithItsClockAtZeroMakesNoBackwardDelay) {
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    {
        CaptureHost first(folder.path());
        first.time().advance(5'000'000'000);
        SETVESAMODE(0x4101);
        first.present(*recorder);
        qv_machine_video_memory(nullptr)[0] = 1;
        qv_machine_wait_retrace();
    }
    CaptureHost second(folder.path());
    SETVESAMODE(0x4101);
    qv_machine_video_memory(nullptr)[1] = 2;
    second.present(*recorder);
    second.time().advance(1'000'000'000);
    qv_machine_wait_retrace();
    second.finish();
    recorder.reset();
    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_LT(gif.frames[1].delayCs, 200u);  // not the 5 s of the first clock backwards
    EXPECT_EQ(gif.frames[2].canvas[0], 0);   // the fresh machine's picture
    EXPECT_EQ(gif.frames[2].canvas[1], 2);
}

// Text mode after 640 x 480: the canvas is 720 x 480 and the rows below
// the text screen's 400 show the darkest colour of the text palette, not
// what 640 x 480 left there.
TEST_F(GifRecording, ASmallerModeClearsTheRestOfTheCanvasToTheDarkestColour) {
    std::string error;
    present::RecordingSettings keepText;
    keepText.keepText = true;  // the text screen at the end is what is looked at
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, keepText, error);
    ASSERT_TRUE(recorder) << error;
    CaptureHost host(folder.path());
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
    SETCOL(15);
    BAR(0, 0, 639, 479);
    host.present(*recorder);
    host.time().advance(100'000'000);
    qv_machine_wait_retrace();
    SETMODE(3);
    host.time().advance(100'000'000);
    qv_machine_wait_retrace();
    host.finish();
    recorder.reset();

    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.width, 720u);
    ASSERT_EQ(gif.height, 480u);
    const GifFrame& last = gif.frames.back();
    unsigned darkest = 0, darkestSum = 3 * 255 + 1;
    for (unsigned i = 0; i < 256; ++i) {
        const unsigned sum = unsigned{last.colours[i].red} + last.colours[i].green + last.colours[i].blue;
        if (sum < darkestSum) {
            darkest = i;
            darkestSum = sum;
        }
    }
    for (uint32_t y = 400; y < 480; ++y) {
        for (uint32_t x = 0; x < 720; ++x) {
            ASSERT_EQ(last.canvas[y * 720 + x], darkest) << "row " << y << ", column " << x;
        }
    }
}

}  // namespace
}  // namespace quorvan::testing

namespace quorvan::testing {
namespace {

// Text screens between two graphics modes belong to the run and stay; those
// before the first and after the last are left out by default.
TEST_F(GifRecording, TextBetweenGraphicsModesIsKept) {
    CaptureHost host(folder.path());
    std::string error;
    std::unique_ptr<present::Presenter> recorder = present::openRecording(gifPath, {}, error);
    ASSERT_TRUE(recorder) << error;
    host.present(*recorder);
    host.pc().consoleWrite({reinterpret_cast<const uint8_t*>("before\r\n"), 8});
    qv_machine_wait_retrace();
    for (int round = 0; round < 2; ++round) {
        SETVESAMODE(0x4101);
        qv_machine_video_memory(nullptr)[round] = 7;
        qv_machine_wait_retrace();
        SETMODE(3);
        host.pc().consoleWrite({reinterpret_cast<const uint8_t*>("between\r\n"), 9});
        qv_machine_wait_retrace();
    }
    host.finish();
    recorder.reset();
    const GifFile gif = readGifFile(gifPath);
    ASSERT_TRUE(gif.ok) << gif.error;
    // 101h, the text between, 101h again; nothing of the text before or after.
    ASSERT_EQ(gif.frames.size(), 3u);
    EXPECT_EQ(gif.frames[0].height, 480u);
    EXPECT_EQ(gif.frames[0].canvas[0], 7);
    EXPECT_EQ(gif.frames[1].canvas[0], 0);  // the text screen over all of the canvas
    EXPECT_EQ(gif.frames[2].canvas[1], 7);
    EXPECT_TRUE(gif.loops);
    // The last graphics picture shows until the text screen replaced it.
    EXPECT_EQ(gif.frames[2].delayCs, 2u);
}

TEST(RecordingSettings, FromTheEnvironment) {
    struct Case {
        const char* loop;
        const char* text;
        bool loops, keepsText;
        bool complains;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, false, false}, {"forever", "skip", true, false, false},
        {"once", "keep", false, true, false},   {"twice", "all", true, false, true},
    };
    for (const Case& c : cases) {
        ChildResult r = runInChild([&] {
            c.loop ? setenv("QUORVAN_RECORD_LOOP", c.loop, 1) : unsetenv("QUORVAN_RECORD_LOOP");
            c.text ? setenv("QUORVAN_RECORD_TEXT", c.text, 1) : unsetenv("QUORVAN_RECORD_TEXT");
            const present::RecordingSettings s = present::recordingSettingsFromEnvironment(stderr);
            std::exit((s.loop ? 1 : 0) | (s.keepText ? 2 : 0));
        });
        EXPECT_EQ(r.exitCode, (c.loops ? 1 : 0) | (c.keepsText ? 2 : 0)) << c.loop;
        EXPECT_EQ(r.errors.empty(), !c.complains) << r.errors;
        if (c.complains) {
            EXPECT_NE(r.errors.find("QUORVAN_RECORD_LOOP=\"twice\""), std::string::npos) << r.errors;
            EXPECT_NE(r.errors.find("QUORVAN_RECORD_TEXT=\"all\""), std::string::npos) << r.errors;
        }
    }
}

}  // namespace
}  // namespace quorvan::testing
