// The live window, with SDL2. It runs on a thread of its own that owns every
// SDL object: it shows the latest snapshot handed over by the client's
// thread and collects keys, mouse moves and the close button for the client's
// thread to pick up. The two threads share only the hand-over slot, the input
// queue, the close flag and the hold.
//
// The picture is drawn in software into the window's own surface: the
// monitor picture needs no more than whole-factor copies, and a GPU renderer
// would bring a GL driver's threads and exit handlers into every program,
// which may tear down under a window that is still drawing while the
// program ends.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "present/scaled_frame.h"
#include "present/sdl_keymap.h"
#include "present/sdl_x11_guard.h"
#include "present/window.h"
#include "present/window_geometry.h"

namespace quorvan::present {

namespace {

using emulated::KeyEvent;
using emulated::MouseEvent;
using emulated::Snapshot;

// Input waiting for the client; beyond this many events the oldest are
// dropped, as a full keyboard buffer would drop keys.
constexpr size_t kInputQueueLimit = 4096;

// VBE mode numbers get three hex digits and the others two: mode 13h at 320 x 200 gives "QUORVAN -
// 13h 320 x 200".
std::string windowTitle(const Snapshot& s) {
    char title[64];
    if (s.kind == emulated::DisplayKind::Vbe) {
        std::snprintf(title, sizeof title, "QUORVAN - %03Xh %u x %u", s.mode, s.width, s.height);
    } else {
        std::snprintf(title, sizeof title, "QUORVAN - %02Xh %u x %u", s.mode, s.width, s.height);
    }
    return title;
}

// The mouse driver's bit for an SDL button (bit 0 left, 1 right, 2 middle);
// 0 for the others.
uint8_t buttonBit(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 1;
        case SDL_BUTTON_RIGHT: return 2;
        case SDL_BUTTON_MIDDLE: return 4;
        default: return 0;
    }
}

// While the window holds the last picture it presents it again this often,
// so that a window destroyed from outside meanwhile is noticed.
constexpr auto kHoldRefresh = std::chrono::milliseconds(100);

class SdlWindow final : public Presenter {
public:
    SdlWindow(const WindowSettings& settings, std::function<void()> wake)
        : settings_(settings), wake_(std::move(wake)) {}

    ~SdlWindow() override { stop(); }

    // Opens the window on its thread; false with `error` when it cannot.
    bool start(std::string& error) {
        std::promise<std::string> opened;
        std::future<std::string> result = opened.get_future();
        thread_ = std::thread([this, &opened] { run(opened); });
        // Blocks until run() has reported, so a failed open is known before start() returns. An
        // empty string means success, which is why run() puts in a text of its own when SDL gives
        // none.
        error = result.get();
        if (error.empty()) return true;
        thread_.join();
        return false;
    }

    void frame(const Snapshot& snapshot) override {
        {
            std::lock_guard lock(mutex_);
            // There is one slot and no queue: a snapshot not yet taken is overwritten by the newer
            // one, so a slow display skips pictures instead of holding up the client.
            pending_ = snapshot;
            havePending_ = true;
        }
        changed_.notify_one();
    }

    void finish(const Snapshot& last) override {
        // The order matters: run() takes a waiting picture under the same lock in which it reads
        // the stop flag, so the last picture is still drawn before the thread ends.
        frame(last);
        stop();
    }

    void holdUntilDismissed(const Snapshot& last) override {
        frame(last);
        std::unique_lock lock(mutex_);
        holding_ = true;
        dismissedChanged_.wait(lock, [this] { return dismissed_ || closeRequested_.load() || !running_; });
    }

    void deliverInput(emulated::InputSink& sink) override {
        std::vector<std::variant<KeyEvent, MouseEvent>> events;
        {
            std::lock_guard lock(mutex_);
            // Takes the whole batch at once, so the sink is called without the lock and the
            // window's thread can go on queueing meanwhile.
            events.swap(input_);
        }
        for (const auto& e : events) {
            if (const KeyEvent* key = std::get_if<KeyEvent>(&e)) sink.keyEvent(*key);
            else sink.mouseEvent(std::get<MouseEvent>(e));
        }
    }

    bool closeRequested() const override { return closeRequested_.load(); }
    bool realTime() const override { return true; }
    bool hasInput() const override { return true; }

private:
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        if (!thread_.joinable()) return;
        // A process that ends on the window's own thread (a library on it
        // calling exit) lets the thread go: it cannot wait for itself.
        if (thread_.get_id() == std::this_thread::get_id()) thread_.detach();
        else thread_.join();
    }

    // ---- the window's thread ------------------------------------------------

    void run(std::promise<std::string>& opened) {
        // A write to an X connection that the server has closed raises
        // SIGPIPE, which would end the whole program. This thread alone
        // talks to the display: with the signal blocked here the write fails
        // instead, and Xlib reports the lost connection.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        std::string error;
        if (!open(error)) {
            close();
            opened.set_value(error.empty() ? std::string("the window could not be opened") : error);
            return;
        }
        opened.set_value({});
        auto presented = std::chrono::steady_clock::now();
        for (;;) {
            bool fresh = false;
            bool last = false;
            bool holding = false;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return havePending_ || stopping_; });
                if (havePending_) {
                    std::swap(shown_, pending_);
                    havePending_ = false;
                    fresh = true;
                }
                last = stopping_;
                holding = holding_;
            }
            if (!lost_) {
                pumpEvents();
                auto now = std::chrono::steady_clock::now();
                if (fresh || (holding && now - presented >= kHoldRefresh)) {
                    if (fresh) show();
                    else present();
                    presented = now;
                }
                noticeLoss();
            }
            if (last) break;
        }
        close();
        std::lock_guard lock(mutex_);
        running_ = false;
        dismissedChanged_.notify_all();
    }

    // The window destroyed from outside or its display gone: the program
    // ends as when the window is closed, and nothing touches SDL's video
    // again.
    void noticeLoss() {
        if (lost_ || !x11WindowLost()) return;
        lost_ = true;
        requestClose();
    }

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        // The click that gives the window the focus is a click too: SDL would
        // drop any press it handles within 10 ms of the focus, which a busy
        // window thread does when both wait in one batch.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Only a real display will do: SDL would otherwise fall back to an
        // invisible offscreen window. SDL_VIDEODRIVER still has the last word.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "x11" : "wayland");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        // The window's surface is a plain shared-memory image on X11; SDL
        // would otherwise back it with a GL texture.
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::strcmp(driver, "x11") == 0) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        window_ = SDL_CreateWindow("QUORVAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400,
                                   SDL_WINDOW_HIDDEN);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        watchX11Window(window_);
        return true;
    }

    void close() {
        // A lost window's objects stay as they are: destroying them would only
        // send requests that fail.
        if (lost_) return;
        if (texture_) SDL_DestroyTexture(texture_);
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
        texture_ = nullptr;
        renderer_ = nullptr;
        window_ = nullptr;
        // SDL's video stays initialised: the window closes only when the
        // program ends, and shutting the video down unloads driver libraries
        // whose memory would then look lost to leak checkers.
    }

    void fitTo(const Snapshot& s) {
        SDL_Rect desktop{0, 0, 1024, 768};
        SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_) < 0 ? 0 : SDL_GetWindowDisplayIndex(window_),
                                   &desktop);
        std::string notice;
        geometry_ = windowGeometry(s.width, s.height, settings_, static_cast<uint32_t>(desktop.w),
                                   static_cast<uint32_t>(desktop.h), &notice);
        if (!notice.empty() && !scaleCut_) std::fprintf(stderr, "%s\n", notice.c_str());
        scaleCut_ = scaleCut_ || !notice.empty();
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     static_cast<int>(geometry_.width), static_cast<int>(geometry_.height));
        SDL_SetWindowSize(window_, static_cast<int>(geometry_.width), static_cast<int>(geometry_.height));
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        SDL_ShowWindow(window_);
    }

    void show() {
        if (shown_.width == 0 || shown_.height == 0) return;
        // Compares picture sizes, not window sizes, because the window is scaled. With an
        // unchanged size the window is left alone, so it stays where the user moved it.
        if (!texture_ || shown_.width != geometry_.pictureWidth || shown_.height != geometry_.pictureHeight) {
            fitTo(shown_);
        }
        std::string title = windowTitle(shown_);
        if (title != title_) {
            SDL_SetWindowTitle(window_, title.c_str());
            title_ = title;
        }
        if (!texture_) return;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) == 0) {
            // SDL gives the pitch in bytes and the drawing wants pixels: 2560 bytes make 640
            // pixels. The pitch may exceed the width, so it must not be replaced by it.
            drawScaledFrame(shown_, geometry_, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
            SDL_UnlockTexture(texture_);
        }
        present();
    }

    // Also serves expose events, which need the last texture again but no new snapshot. The copy
    // fills the whole window, whatever its current size.
    void present() {
        if (!texture_) return;
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
    }

    void pumpEvents() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                requestClose();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) requestClose();
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED) present();
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (uint16_t code = pcScanCode(e.key.keysym.scancode)) {
                    queue(KeyEvent{code, e.type == SDL_KEYDOWN});
                }
                if (e.type == SDL_KEYDOWN && !e.key.repeat) dismissHold();
                break;
            case SDL_MOUSEMOTION:
                queueMouse(e.motion.x, e.motion.y);
                break;
            // Each press and release with its own button and place: a click
            // whose press and release arrive in one batch is two changes.
            case SDL_MOUSEBUTTONDOWN:
                held_ = static_cast<uint8_t>(held_ | buttonBit(e.button.button));
                queueMouse(e.button.x, e.button.y);
                dismissHold();
                break;
            case SDL_MOUSEBUTTONUP:
                held_ = static_cast<uint8_t>(held_ & ~buttonBit(e.button.button));
                queueMouse(e.button.x, e.button.y);
                break;
            default:
                break;
        }
    }

    void queueMouse(int x, int y) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        PicturePoint p = picturePointOf(geometry_, x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        queue(MouseEvent{p.x, p.y, held_});
    }

    void queue(std::variant<KeyEvent, MouseEvent> event) {
        {
            std::lock_guard lock(mutex_);
            if (input_.size() >= kInputQueueLimit) input_.erase(input_.begin());
            input_.push_back(event);
        }
        // Called after the lock is released: a callback that went straight to deliverInput() would
        // otherwise wait for a mutex its own thread holds.
        wake_();
    }

    void requestClose() {
        {
            std::lock_guard lock(mutex_);
            closeRequested_.store(true);
            dismissedChanged_.notify_all();
        }
        wake_();
    }

    // A key or a click ends the hold of the last picture.
    void dismissHold() {
        std::lock_guard lock(mutex_);
        if (!holding_) return;
        dismissed_ = true;
        dismissedChanged_.notify_all();
    }

    WindowSettings settings_;
    std::function<void()> wake_;
    std::thread thread_;

    // Shared between the two threads.
    std::mutex mutex_;
    std::condition_variable changed_;
    Snapshot pending_;
    bool havePending_ = false;
    bool stopping_ = false;
    std::vector<std::variant<KeyEvent, MouseEvent>> input_;
    std::atomic<bool> closeRequested_{false};
    std::condition_variable dismissedChanged_;
    bool holding_ = false;
    bool dismissed_ = false;
    bool running_ = true;

    // The window's thread only.
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowGeometry geometry_;
    bool scaleCut_ = false;  // the one line about a scale too large is written
    Snapshot shown_;
    std::string title_;
    uint8_t held_ = 0;  // buttons held, as the events so far have them
    bool lost_ = false;
};

}  // namespace

std::unique_ptr<Presenter> openWindow(const WindowSettings& settings, std::function<void()> wake,
                                      std::string& error) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        error = "no display: DISPLAY and WAYLAND_DISPLAY are not set";
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>(settings, std::move(wake));
    if (!window->start(error)) return nullptr;
    return window;
}

}  // namespace quorvan::present
