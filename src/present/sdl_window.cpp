// The live window, with SDL2. It runs on a thread of its own that owns every
// SDL object: it shows the latest snapshot handed over by the client's
// thread and collects keys, mouse moves and the close button for the client's
// thread to pick up. The two threads share only the hand-over slot, the input
// queue and the close flag.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "present/scaled_frame.h"
#include "present/sdl_keymap.h"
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

std::string windowTitle(const Snapshot& s) {
    char title[64];
    if (s.kind == emulated::DisplayKind::Vbe) {
        std::snprintf(title, sizeof title, "QUORVAN - %03Xh %u x %u", s.mode, s.width, s.height);
    } else {
        std::snprintf(title, sizeof title, "QUORVAN - %02Xh %u x %u", s.mode, s.width, s.height);
    }
    return title;
}

uint8_t buttonsOf(uint32_t sdlState) {
    return static_cast<uint8_t>(((sdlState & SDL_BUTTON_LMASK) ? 1 : 0) | ((sdlState & SDL_BUTTON_RMASK) ? 2 : 0) |
                                ((sdlState & SDL_BUTTON_MMASK) ? 4 : 0));
}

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
        error = result.get();
        if (error.empty()) return true;
        thread_.join();
        return false;
    }

    void frame(const Snapshot& snapshot) override {
        {
            std::lock_guard lock(mutex_);
            pending_ = snapshot;
            havePending_ = true;
        }
        changed_.notify_one();
    }

    void finish(const Snapshot& last) override {
        frame(last);
        stop();
    }

    void deliverInput(emulated::InputSink& sink) override {
        std::vector<std::variant<KeyEvent, MouseEvent>> events;
        {
            std::lock_guard lock(mutex_);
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
        if (thread_.joinable()) thread_.join();
    }

    // ---- the window's thread ------------------------------------------------

    void run(std::promise<std::string>& opened) {
        std::string error;
        if (!open(error)) {
            close();
            opened.set_value(error.empty() ? std::string("the window could not be opened") : error);
            return;
        }
        opened.set_value({});
        for (;;) {
            bool fresh = false;
            bool last = false;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return havePending_ || stopping_; });
                if (havePending_) {
                    std::swap(shown_, pending_);
                    havePending_ = false;
                    fresh = true;
                }
                last = stopping_;
            }
            pumpEvents();
            if (fresh) show();
            if (last) break;
        }
        close();
    }

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
        // Only a real display will do: SDL would otherwise fall back to an
        // invisible offscreen window. SDL_VIDEODRIVER still has the last word.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "x11" : "wayland");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        window_ = SDL_CreateWindow("QUORVAN", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400,
                                   SDL_WINDOW_HIDDEN);
        if (!window_) {
            error = SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = SDL_GetError();
            return false;
        }
        return true;
    }

    void close() {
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
            drawScaledFrame(shown_, geometry_, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
            SDL_UnlockTexture(texture_);
        }
        present();
    }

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
                break;
            case SDL_MOUSEMOTION:
                queueMouse(e.motion.x, e.motion.y, buttonsOf(e.motion.state));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                queueMouse(e.button.x, e.button.y, buttonsOf(SDL_GetMouseState(nullptr, nullptr)));
                break;
            default:
                break;
        }
    }

    void queueMouse(int x, int y, uint8_t buttons) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        PicturePoint p = picturePointOf(geometry_, x, y, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
        queue(MouseEvent{p.x, p.y, buttons});
    }

    void queue(std::variant<KeyEvent, MouseEvent> event) {
        {
            std::lock_guard lock(mutex_);
            if (input_.size() >= kInputQueueLimit) input_.erase(input_.begin());
            input_.push_back(event);
        }
        wake_();
    }

    void requestClose() {
        closeRequested_.store(true);
        wake_();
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

    // The window's thread only.
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    WindowGeometry geometry_;
    bool scaleCut_ = false;  // the one line about a scale too large is written
    Snapshot shown_;
    std::string title_;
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
