// Loading and restarting the library.
#pragma once

#include <memory>

namespace quorvan {

class Platform;

// The module's start-up routine: console, colour cube, font defaults, cursor
// save buffer.
void LIBINIT();

// Starts the library afresh on `machine`: the old machine is released, the
// state is zeroed and LIBINIT runs, as right after loading. The calling
// thread owns the library from now on.
void restartLibrary(std::unique_ptr<Platform> machine);

// Releases the machine when the module is unloaded; entry points called
// afterwards do nothing.
void releaseMachine();

}  // namespace quorvan
