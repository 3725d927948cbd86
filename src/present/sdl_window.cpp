// The SDL2 window.
#include "present/window.h"

namespace quorvan::present {

std::unique_ptr<Presenter> openWindow(const host::WindowSettings&, std::function<void()>, std::string& error) {
    error = "the window is not built yet";
    return nullptr;
}

}  // namespace quorvan::present
