#include "present/sdl_x11_guard.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace quorvan::present {

namespace {

// SDL loads Xlib itself; the library takes the functions from the copy that
// SDL loaded rather than linking Xlib, which a Wayland-only system lacks.
using SetErrorHandler = XErrorHandler (*)(XErrorHandler);
using SetIOErrorHandler = XIOErrorHandler (*)(XIOErrorHandler);
using SetIOErrorExitHandler = void (*)(Display*, XIOErrorExitHandler, void*);

// Xlib's handlers are the process's, not one connection's: these say which
// connection and window are the window's. Errors of every other connection
// go to the handlers that were there before.
std::atomic<Display*> g_display{nullptr};
std::atomic<unsigned long> g_window{0};
std::atomic<bool> g_lost{false};
std::atomic<XErrorHandler> g_previousError{nullptr};
std::atomic<XIOErrorHandler> g_previousIOError{nullptr};
std::once_flag g_installed;

int onProtocolError(Display* display, XErrorEvent* error) {
    if (display != g_display.load()) {
        XErrorHandler previous = g_previousError.load();
        return previous ? previous(display, error) : 0;
    }
    // Once the window is destroyed from outside, every request that names it
    // fails; the first one says so. Other errors of the window's connection
    // are the window's own business and end nothing.
    if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == g_window.load()) {
        g_lost.store(true);
    }
    return 0;
}

// Xlib calls the I/O error handler, then the connection's exit handler; the
// default of each ends the process. For the window's connection both
// return, and Xlib lets every later call on the dead connection fail.
int onConnectionLost(Display* display) {
    if (display != g_display.load()) {
        XIOErrorHandler previous = g_previousIOError.load();
        return previous ? previous(display) : 0;
    }
    g_lost.store(true);
    return 0;
}

void onConnectionLostExit(Display*, void*) { g_lost.store(true); }

}  // namespace

void watchX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    auto setError = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    auto setIOError = reinterpret_cast<SetIOErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"));
    // Older Xlib (before 1.7) has no exit handler: there a lost connection
    // still ends the process, as it always did.
    auto setIOErrorExit = reinterpret_cast<SetIOErrorExitHandler>(dlsym(xlib, "XSetIOErrorExitHandler"));
    dlclose(xlib);
    if (!setError || !setIOError) return;
    g_lost.store(false);
    g_window.store(info.info.x11.window);
    g_display.store(info.info.x11.display);
    std::call_once(g_installed, [&] {
        g_previousError.store(setError(onProtocolError));
        if (setIOErrorExit) g_previousIOError.store(setIOError(onConnectionLost));
    });
    if (setIOErrorExit) setIOErrorExit(info.info.x11.display, onConnectionLostExit, nullptr);
}

bool x11WindowLost() { return g_lost.load(); }

}  // namespace quorvan::present
