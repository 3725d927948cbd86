// What becomes of the window when X takes it away. Xlib ends the whole
// process when the window is destroyed from outside (a protocol error on the
// next request that names it) or when the connection to the X server is lost
// (an I/O error). The window is only a view of the program: here both mark
// the window lost, and the window then ends the program as its close button
// does.
#pragma once

struct SDL_Window;

namespace quorvan::present {

// Watches the X connection of `window`, an open SDL window (nothing for
// other video drivers). Resets the lost mark.
void watchX11Window(SDL_Window* window);

// The watched window was destroyed from outside or its connection was lost.
// Safe from any thread.
bool x11WindowLost();

}  // namespace quorvan::present
