/*
 * Owns the machine through a raw pointer, replaced at each restart and deleted at unload.
 */
#include "frame/library_state.h"

#include <cstring>
#include <memory>

#include "frame/hints.h"
#include "frame/library_thread.h"
#include "frame/startup.h"
#include "platform/platform.h"

namespace quorvan {

namespace detail {

LibraryState g_state;
Platform* g_platform = nullptr;

}  // namespace detail

using detail::g_platform;
using detail::g_state;

void restartLibrary(std::unique_ptr<Platform> machine) {
    claimLibraryThread();
    Platform* old = g_platform;
    g_platform = machine.release();
    delete old;
    std::memset(&g_state, 0, sizeof g_state);
    hints::reset();
    LIBINIT();
}

void releaseMachine() {
    // Ends ownership first, so that later entry points return before they reach the deleted
    // machine.
    endLibraryThread();
    delete g_platform;
    g_platform = nullptr;
}

}  // namespace quorvan
