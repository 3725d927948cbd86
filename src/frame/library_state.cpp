#include "frame/library_state.h"

#include <cstring>
#include <memory>

#include "frame/startup.h"
#include "platform/platform.h"

namespace quorvan {

namespace {

LibraryState g_state;
// Owned here and released only when the module is unloaded, which comes
// after every exit handler of the client.
Platform* g_platform = nullptr;

}  // namespace

LibraryState& state() { return g_state; }
Platform& platform() { return *g_platform; }

void restartLibrary(std::unique_ptr<Platform> machine) {
    Platform* old = g_platform;
    g_platform = machine.release();
    delete old;
    std::memset(&g_state, 0, sizeof g_state);
    LIBINIT();
}

void releaseMachine() {
    delete g_platform;
    g_platform = nullptr;
}

}  // namespace quorvan
