// The live window: the monitor picture on screen, the keyboard and the
// mouse. Built with SDL2 where it is installed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "present/window_settings.h"
#include "present/presenter.h"

namespace quorvan::present {

// Opens a window; null with `error` set when there is no display or no
// window support. `wake` is called from the window's thread when input
// arrived or the window was closed.
std::unique_ptr<Presenter> openWindow(const WindowSettings& settings, std::function<void()> wake,
                                      std::string& error);

}  // namespace quorvan::present
