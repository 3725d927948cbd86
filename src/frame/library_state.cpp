#include "frame/library_state.h"

#include <cstring>
#include <memory>

#include "frame/startup.h"
#include "platform/platform.h"

namespace quorvan {

namespace {

LibraryState g_state;
// Deliberately never destroyed: a client may still call in from its own
// exit handlers after static destructors have run.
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

}  // namespace quorvan
