// Builds without SDL2 have no window.
#include "present/window.h"

namespace quorvan::present {

std::unique_ptr<Presenter> openWindow(const WindowSettings&, std::function<void()>, std::string& error) {
    error = "this build of the library has no window support (SDL2 was not found)";
    return nullptr;
}

}  // namespace quorvan::present
