/*
 * Runs a private Xvfb process and talks to it over an Xlib connection. The constructor forks the
 * server, reads the display number it picked from a pipe and connects; searches, screenshots and
 * close requests all go through that connection, so they need ok() to be true. Xlib errors are
 * swallowed, and a failed request counts as no result. stop() closes the connection and reaps the
 * server, after which a second call finds nothing left to do.
 */
#include "window/x_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "window/live_child.h"

namespace quorvan::testing {

namespace {

// The test's own connection asks about windows that the client may destroy
// at any moment (SDL replaces windows while it starts): a request naming a
// window that is gone fails, and that is an answer, not a reason for Xlib to
// end the test.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Calls `visit` for every window below `root`, depth first.
void forEachWindow(Display* d, Window root, const std::function<void(Window)>& visit) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count)) return;
    for (unsigned i = 0; i < count; ++i) {
        visit(children[i]);
        forEachWindow(d, children[i], visit);
    }
    if (children) XFree(children);
}

}  // namespace

XServer::XServer(unsigned width, unsigned height) {
    int ready[2];
    if (pipe(ready) != 0) return;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent, SIGTERM);
        close(ready[0]);
        // The write end stays open across exec; Xvfb is told its number as text.
        std::string fd = std::to_string(ready[1]);
        std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        int devnull = ::open("/dev/null", 0);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
               "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With this copy closed, a server that dies before reporting gives end of file at once instead
    // of running into the timeout.
    close(ready[1]);
    // Xvfb writes the display number it chose once it accepts clients.
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    close(ready[0]);
    // Without a number display_ stays null, so ok() is false, while pid_ is kept for the
    // destructor to reap.
    if (number.empty()) return;
    name_ = ":" + number;
    XSetErrorHandler(ignoreError);
    display_ = XOpenDisplay(name_.c_str());
}

XServer::~XServer() { stop(SIGTERM); }

void XServer::stop(int signal) {
    // The connection goes first: Xlib ends the whole process when it finds the server gone from an
    // open connection.
    if (display_) XCloseDisplay(display_);
    display_ = nullptr;
    if (pid_ > 0) {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

unsigned long XServer::root() const { return DefaultRootWindow(display_); }

std::optional<XWindowPlace> XServer::findWindow(const std::string& prefix, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::optional<XWindowPlace> found;
        Window root = DefaultRootWindow(display_);
        forEachWindow(display_, root, [&](Window w) {
            // The walk cannot be stopped from here, so after the first match the remaining windows
            // are ignored.
            if (found) return;
            char* title = nullptr;
            if (!XFetchName(display_, w, &title) || !title) return;
            std::string text = title;
            XFree(title);
            XWindowAttributes a{};
            if (text.rfind(prefix, 0) != 0 || !XGetWindowAttributes(display_, w, &a) || a.map_state != IsViewable) {
                return;
            }
            int x = 0, y = 0;
            Window child = 0;
            // The attributes place a window relative to its parent, which need not be the root;
            // capture() wants screen coordinates.
            XTranslateCoordinates(display_, w, root, 0, 0, &x, &y, &child);
            found = XWindowPlace{w, x, y, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), text};
        });
        // Tested after a full search, so a timeout of 0 still looks once.
        if (found || std::chrono::steady_clock::now() >= deadline) return found;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<uint8_t> XServer::capture(int x, int y, unsigned width, unsigned height) {
    std::vector<uint8_t> rgb;
    // Reads the root window, so whatever covers a window is in the shot too. A rectangle reaching
    // off the screen fails and gives an empty vector.
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.reserve(size_t{width} * height * 3);
    for (unsigned row = 0; row < height; ++row) {
        for (unsigned column = 0; column < width; ++column) {
            unsigned long pixel = XGetPixel(image, static_cast<int>(column), static_cast<int>(row));
            // The shifts expect the masks ff0000, ff00 and ff: pixel 123456 in hex gives the bytes
            // 12, 34, 56.
            rgb.push_back(static_cast<uint8_t>((pixel & image->red_mask) >> 16));
            rgb.push_back(static_cast<uint8_t>((pixel & image->green_mask) >> 8));
            rgb.push_back(static_cast<uint8_t>(pixel & image->blue_mask));
        }
    }
    XDestroyImage(image);
    return rgb;
}

void XServer::requestClose(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &e);
    XFlush(display_);
}

}  // namespace quorvan::testing
