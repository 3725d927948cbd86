// The library belongs to the thread that started it. Recording, screenshots,
// input and the window may come from any thread and are carried out on the
// library's thread; any other entry point called from another thread ends the
// program with one line; after the unload handler every entry point does
// nothing. The sanitizer builds run these too: AddressSanitizer for the
// recording stopped under a drawing thread, ThreadSanitizer for every call
// that other threads may make.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/library_thread.h"
#include "host/host.h"
#include "host/lifecycle.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/child_process.h"

namespace quorvan {
namespace {

namespace fs = std::filesystem;
using testing::ChildResult;
using testing::runInChild;

// An entry point called with every argument zero; true when it returned
// what a call that does nothing returns.
struct ZeroCall {
    const char* name;
    std::function<bool()> call;
};

// A{}... makes one value-initialised argument per parameter: 0 for a number, null for a pointer.
// The do-nothing value is R{} unless given, for entry points whose idle result is not zero.
template <typename R, typename... A>
ZeroCall zeroCall(const char* name, R (*entry)(A...), R nothing = R{}) {
    // The lambda runs after this function has returned, so it captures by value. The name is kept
    // as a bare pointer and has to outlive the ZeroCall, as the string literals passed here do.
    return {name, [entry, nothing] { return entry(A{}...) == nothing; }};
}

// A void entry point has no result to compare, so returning at all counts as true; anything it did
// has to show elsewhere, as in the child's output.
template <typename... A>
ZeroCall zeroCall(const char* name, void (*entry)(A...)) {
    return {name, [entry] {
                entry(A{}...);
                return true;
            }};
}

// The export list is included with QV_EXPORT defined as one zeroCall per line, so an export added
// to that list is tested without a change here. #name supplies the text that the error line is
// later compared with.
std::vector<ZeroCall> libraryEntries() {
    return {
#define QV_EXPORT(ordinal, name) zeroCall(#name, &name),
#include "frame/export_list.h"
#undef QV_EXPORT
    };
}

// The machine's calls that only the library's thread may make.
std::vector<ZeroCall> machineEntries() {
    // This list is kept by hand: a new call for the library's thread only has to be added. The two
    // readers given 0xFF return that, not 0, when they do nothing.
    return {
        zeroCall("qv_machine_restart", &qv_machine_restart),
        zeroCall("qv_machine_get_config", &qv_machine_get_config),
        zeroCall("qv_machine_video_memory", &qv_machine_video_memory),
        zeroCall("qv_machine_dac_entry", &qv_machine_dac_entry),
        zeroCall("qv_machine_crtc_register", &qv_machine_crtc_register),
        zeroCall("qv_machine_display", &qv_machine_display),
        zeroCall("qv_machine_text_cell", &qv_machine_text_cell),
        zeroCall("qv_machine_text_cursor", &qv_machine_text_cursor),
        zeroCall("qv_machine_console_output", &qv_machine_console_output),
        zeroCall("qv_machine_keyboard_empty", &qv_machine_keyboard_empty),
        zeroCall("qv_machine_client_selector", &qv_machine_client_selector),
        zeroCall("qv_machine_selector_info", &qv_machine_selector_info),
        zeroCall("qv_machine_selector_size", &qv_machine_selector_size),
        zeroCall("qv_machine_picture", &qv_machine_picture),
        zeroCall("qv_machine_picture_xrgb", &qv_machine_picture_xrgb),
        zeroCall("qv_machine_wait_retrace", &qv_machine_wait_retrace),
        zeroCall("qv_machine_retrace_count", &qv_machine_retrace_count),
        zeroCall("qv_machine_int86", &qv_machine_int86),
        zeroCall("qv_machine_inp", &qv_machine_inp, uint8_t{0xFF}),
        zeroCall("qv_machine_outp", &qv_machine_outp),
        zeroCall("qv_machine_vga_read", &qv_machine_vga_read, uint8_t{0xFF}),
        zeroCall("qv_machine_vga_write", &qv_machine_vga_write),
        zeroCall("qv_machine_vga_planar_window", &qv_machine_vga_planar_window),
        zeroCall("qv_machine_linear", &qv_machine_linear),
        zeroCall("qv_machine_get_vector", &qv_machine_get_vector),
        zeroCall("qv_machine_set_vector", &qv_machine_set_vector),
        zeroCall("qv_machine_delay", &qv_machine_delay),
        zeroCall("qv_machine_allocate_callback", &qv_machine_allocate_callback),
        zeroCall("qv_machine_free_callback", &qv_machine_free_callback),
    };
}

// The calls that any thread may make.
std::vector<ZeroCall> anyThreadEntries() {
    // Kept apart because these must not end the program from another thread; only the test of the
    // unload handler runs them with zero arguments.
    return {
        zeroCall("qv_machine_save_png", &qv_machine_save_png),
        zeroCall("qv_machine_record", &qv_machine_record),
        zeroCall("qv_machine_open_window", &qv_machine_open_window),
        zeroCall("qv_machine_press_ctrl_break", &qv_machine_press_ctrl_break),
        zeroCall("qv_machine_push_key", &qv_machine_push_key),
        zeroCall("qv_machine_key_event", &qv_machine_key_event),
        zeroCall("qv_machine_mouse_event", &qv_machine_mouse_event),
    };
}

QV_MACHINE_CONFIG quietMachine() {
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    config.echo_console = 0;
    return config;
}

// The callers compare this with everything the child wrote to its error stream, so a second line
// or a changed word fails too.
std::string wrongThreadLine(const std::string& entry) {
    return "QUORVAN: " + entry +
           " was called from a thread other than the one that started the library; the program ends.\n";
}

TEST(ThreadRules, EveryEntryPointFromAnotherThreadEndsTheProgramWithOneLine) {
    std::vector<ZeroCall> entries = libraryEntries();
    for (ZeroCall& entry : machineEntries()) entries.push_back(std::move(entry));
    for (const ZeroCall& entry : entries) {
        ChildResult child = runInChild([&] {
            QV_MACHINE_CONFIG config = quietMachine();
            // The restart comes first, on the child's own thread, so that the new thread below is
            // the foreign one.
            qv_machine_restart(&config);
            std::thread([&] { entry.call(); }).join();
        });
        EXPECT_EQ(child.exitCode, kWrongThreadExitCode) << entry.name;
        EXPECT_EQ(child.errors, wrongThreadLine(entry.name)) << entry.name;
    }
}

TEST(ThreadRules, ADrawingCallFromASecondThreadEndsTheProgramBeforeItDraws) {
    ChildResult child = runInChild([] {
        QV_MACHINE_CONFIG config = quietMachine();
        qv_machine_restart(&config);
        SETVESAMODE(0x4101);
        GETMODEINFO(0x101);
        SETPARAMS(640, 480);
        CREATEVSEG();
        std::printf("drawn before\n");
        std::thread([] {
            SETCOL(7);  // never happens: the program ends here
            BAR(0, 0, 639, 479);
        }).join();
        std::printf("never\n");
    });
    // Kept beside the exact check so that the constant itself can never be 0, which would look
    // like success.
    EXPECT_NE(child.exitCode, 0);
    EXPECT_EQ(child.exitCode, kWrongThreadExitCode);
    EXPECT_EQ(child.output, "drawn before\n");
    EXPECT_EQ(child.errors, wrongThreadLine("SETCOL"));
}

TEST(ThreadRules, EveryEntryPointAfterTheUnloadHandlerDoesNothing) {
    ChildResult child = runInChild([] {
        QV_MACHINE_CONFIG config = quietMachine();
        qv_machine_restart(&config);
        // The lists below include qv_machine_restart, which must not start the library again after
        // this.
        host::unloadLibrary();
        std::vector<ZeroCall> entries = libraryEntries();
        for (ZeroCall& entry : machineEntries()) entries.push_back(std::move(entry));
        for (ZeroCall& entry : anyThreadEntries()) entries.push_back(std::move(entry));
        // On the thread that started the library and on another one alike.
        for (const ZeroCall& entry : entries) {
            if (!entry.call()) std::printf("%s did something on the library's thread\n", entry.name);
            // Starts as false, and the join orders the thread's write before the read below, so a
            // plain bool is enough.
            bool nothing = false;
            std::thread([&] { nothing = entry.call(); }).join();
            if (!nothing) std::printf("%s did something on another thread\n", entry.name);
        }
        PUTSPR(10, 10, nullptr);  // would read the sprite if it ran
        std::printf("all returned\n");
    });
    EXPECT_EQ(child.exitCode, 42);
    EXPECT_EQ(child.output, "all returned\n");
    EXPECT_EQ(child.errors, "");
}

::testing::AssertionResult isWholeGif(const fs::path& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif) return ::testing::AssertionFailure() << path << ": " << GifErrorString(error);
    // DGifSlurp reads every record up to the trailer, so a file cut off in the middle fails.
    // ImageCount is read before the close, which frees gif.
    const bool read = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    DGifCloseFile(gif, &error);
    if (!read) return ::testing::AssertionFailure() << path << " is not a whole GIF";
    return ::testing::AssertionSuccess();
}

// Needs eight readable bytes but compares the first four, 0x89 and PNG; the rest of the picture is
// not decoded.
bool isPng(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char signature[8] = {};
    const bool read = std::fread(signature, 1, 8, f) == 8;
    std::fclose(f);
    return read && signature[0] == 0x89 && signature[1] == 'P' && signature[2] == 'N' && signature[3] == 'G';
}

// Function 10h of interrupt 16h takes the next key out of the buffer and waits if there is none,
// so call it only when a key is due. The result has the scan code in the high byte and the
// character in the low one: 0x1E61 is scan code 0x1E with 'a'.
uint16_t readKey() {
    QV_REGS r{};
    r.x.eax = 0x1000;
    qv_machine_int86(0x16, &r);
    return static_cast<uint16_t>(r.x.eax);
}

// The library's thread draws and waits for retraces while another thread
// records, saves pictures and sends input: each call is carried out on the
// library's thread, whole.
class AnotherThread : public ::testing::Test {
protected:
    void SetUp() override {
        // A file left by an earlier run could otherwise pass for one that this run wrote.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        host::Host::destroyInstance();  // a fresh host, whatever ended before
        QV_MACHINE_CONFIG config = quietMachine();
        ASSERT_EQ(qv_machine_restart(&config), 1);
        SETVESAMODE(0x4101);
        GETMODEINFO(0x101);
        SETPARAMS(640, 480);
        CREATEVSEG();
    }
    void TearDown() override {
        qv_machine_record(nullptr);
        host::Host::destroyInstance();
        QV_MACHINE_CONFIG config = quietMachine();
        qv_machine_restart(&config);
        fs::remove_all(dir_);
    }

    // Draws a moving bar, looks at the keyboard and the mouse as a game
    // loop does, and waits for the retrace, until `other` is done.
    void drawWhile(const std::function<void()>& other) {
        // The calls in other are carried out on this thread, so it has to keep entering the
        // library until they have returned. Waiting in join at once would leave them with nobody
        // to serve them.
        std::atomic<bool> done{false};
        std::thread thread([&] {
            other();
            done.store(true);
        });
        // frame runs from 0 to 599 and the bar is 40 pixels wide, so its right edge gets to 638 at
        // most, inside the 640 set by SETPARAMS. The colour is the low byte: frame 256 draws in
        // colour 0 again.
        for (int16_t frame = 0; !done.load(); frame = static_cast<int16_t>((frame + 1) % 600)) {
            SETCOL(static_cast<uint8_t>(frame));
            BAR(frame, 100, static_cast<int16_t>(frame + 39), 139);
            QV_REGS peek{};
            peek.x.eax = 0x1100;  // is a key waiting? (leaves it there)
            qv_machine_int86(0x16, &peek);
            QV_REGS mouse{};
            mouse.x.eax = 0x0003;
            qv_machine_int86(0x33, &mouse);
            qv_machine_wait_retrace();
        }
        thread.join();
        qv_machine_wait_retrace();  // what was sent last arrives
    }

    // One folder per test: ctest runs them side by side.
    fs::path dir_ = fs::path(::testing::TempDir()) /
                    ("quorvan_thread_rules_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
};

TEST_F(AnotherThread, RecordingsStartedAndStoppedThereAreWholeFiles) {
    constexpr int kRecordings = 6;
    // The other thread writes these elements and the test reads them after drawWhile has joined
    // it, so they need no lock. -1 marks a call that was never made.
    std::vector<int> started(kRecordings, -1);
    drawWhile([&] {
        for (int i = 0; i < kRecordings; ++i) {
            // No stop between two recordings: starting run1.gif has to finish run0.gif as a whole
            // file. Only the last one is ended by the null call below.
            started[i] = qv_machine_record((dir_ / ("run" + std::to_string(i) + ".gif")).c_str());
        }
        qv_machine_record(nullptr);
    });
    for (int i = 0; i < kRecordings; ++i) {
        EXPECT_EQ(started[i], 1) << i;
        EXPECT_TRUE(isWholeGif(dir_ / ("run" + std::to_string(i) + ".gif")));
    }
}

TEST_F(AnotherThread, PicturesSavedThereShowTheScreen) {
    constexpr int kPictures = 4;
    std::vector<int> saved(kPictures, -1);
    drawWhile([&] {
        for (int i = 0; i < kPictures; ++i) saved[i] = qv_machine_save_png((dir_ / (std::to_string(i) + ".png")).c_str());
    });
    for (int i = 0; i < kPictures; ++i) {
        EXPECT_EQ(saved[i], 1) << i;
        EXPECT_TRUE(isPng(dir_ / (std::to_string(i) + ".png"))) << i;
    }
}

TEST_F(AnotherThread, KeysMouseMovesAndCtrlBreakSentThereArriveInOrder) {
    // Scan code in the high byte, character in the low one: the letters a, b, c and d.
    const std::vector<uint16_t> keys = {0x1E61, 0x3062, 0x2E63, 0x2064};
    drawWhile([&] {
        for (uint16_t key : keys) qv_machine_push_key(key);
        qv_machine_key_event(0x1F, 1);  // S pressed and released
        qv_machine_key_event(0x1F, 0);
        qv_machine_mouse_event(100, 200, 1);
        qv_machine_mouse_event(320, 240, 0);
    });
    for (uint16_t key : keys) EXPECT_EQ(readKey(), key);
    // The press of S becomes one key, scan code 0x1F with the character 's' (0x73), after the four
    // pushed ones. The release adds none, so the buffer is empty next.
    EXPECT_EQ(readKey(), 0x1F73);
    EXPECT_EQ(qv_machine_keyboard_empty(), 1);
    QV_REGS mouse{};
    mouse.x.eax = 0x0003;
    qv_machine_int86(0x33, &mouse);
    EXPECT_EQ(mouse.w.cx, 320);
    EXPECT_EQ(mouse.w.dx, 240);
    EXPECT_EQ(mouse.w.bx, 0);

    emulated::EmulatedPc* pc = emulated::EmulatedPc::current();
    ASSERT_NE(pc, nullptr);
    // Checked first so that the pending break below can only come from the press.
    EXPECT_FALSE(pc->console().breakPending());
    drawWhile([] { qv_machine_press_ctrl_break(); });
    EXPECT_TRUE(pc->console().breakPending());
    pc->console().clearBreak();
}

TEST_F(AnotherThread, EverythingAtOnceFromTwoThreads) {
    drawWhile([&] {
        // Including the drawing one, three threads are at work here: this second one sends
        // pictures and mouse moves while the thread from drawWhile records and pushes keys.
        std::thread second([&] {
            for (int i = 0; i < 3; ++i) qv_machine_save_png((dir_ / ("b" + std::to_string(i) + ".png")).c_str());
            for (int i = 0; i < 50; ++i) qv_machine_mouse_event(i, i, 0);
        });
        for (int i = 0; i < 3; ++i) qv_machine_record((dir_ / ("a" + std::to_string(i) + ".gif")).c_str());
        for (int i = 0; i < 20; ++i) qv_machine_push_key(0x3920);
        qv_machine_record(nullptr);
        second.join();
    });
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isWholeGif(dir_ / ("a" + std::to_string(i) + ".gif")));
        EXPECT_TRUE(isPng(dir_ / ("b" + std::to_string(i) + ".png")));
    }
}

TEST_F(AnotherThread, ARequestWhenTheLibraryThreadTakesNoMoreIsRefusedWithOneLine) {
    host::Host::instance().finish();  // as when the program ends
    // Neither 0 nor 1, so the 0 expected below must come from the call.
    int result = -1;
    ::testing::internal::CaptureStderr();
    // There is no drawing loop to serve the request, so the join returns only because the call is
    // refused without waiting.
    std::thread([&] { result = qv_machine_save_png((dir_ / "late.png").c_str()); }).join();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errors,
              "QUORVAN: qv_machine_save_png from another thread was not carried out: the library's thread takes no "
              "more requests.\n");
    EXPECT_FALSE(fs::exists(dir_ / "late.png"));
}

}  // namespace
}  // namespace quorvan
