// The browser build's only way to wait (built only there): the program's
// stack is put aside (Asyncify) and the browser runs its event loop, paints
// and delivers input, until at least `ms` milliseconds have passed.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

void giveBrowserTurn(unsigned ms);

// Turns given since start-up, for those who yield only when nobody else did.
uint64_t browserTurns();

}  // namespace quorvan::emulated
