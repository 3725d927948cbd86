// An X server of the test's own (Xvfb), and what a test needs of it: find a
// window by its title, its place and size, a screenshot of part of the
// screen, and the window manager's close request.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace quorvan::testing {

struct XWindowPlace {
    unsigned long id = 0;
    int x = 0, y = 0;            // on the screen
    unsigned width = 0, height = 0;
    std::string title;
};

class XServer {
public:
    // Starts Xvfb with a screen of the given size; ok() says whether it runs.
    XServer(unsigned width, unsigned height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return display_ != nullptr; }
    // The DISPLAY value, for example ":12".
    const std::string& name() const { return name_; }
    // The screen's root window.
    unsigned long root() const;

    // The first mapped window whose title starts with `prefix`, waiting up
    // to `timeoutMs` for it to appear.
    std::optional<XWindowPlace> findWindow(const std::string& prefix, int timeoutMs);
    // The screen's pixels in the rectangle, 8-bit RGB each.
    std::vector<uint8_t> capture(int x, int y, unsigned width, unsigned height);
    // Asks the window to close, as a window manager's close button does.
    void requestClose(unsigned long window);
    // Ends the server with `signal` (the test's own connection first); the
    // server's clients lose their connections.
    void stop(int signal);

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

}  // namespace quorvan::testing
