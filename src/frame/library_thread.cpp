#include "frame/library_thread.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace quorvan {

namespace detail {

std::atomic<const void*> g_libraryThread{nullptr};

#if !defined(__EMSCRIPTEN__)
void refuseEntry(const char* entry) {
    if (libraryEnded()) return;
    // One write, so that the line stays whole beside the library thread's
    // own output; nothing else of the library runs on this thread, so the
    // program ends at once rather than through the exit handlers, which
    // would finish files under the library thread's feet.
    char line[256];
    const int length = std::snprintf(line, sizeof line,
                                     "QUORVAN: %s was called from a thread other than the one that started the "
                                     "library; the program ends.\n",
                                     entry);
    std::fflush(stdout);
    if (length > 0) {
        const size_t size = std::min<size_t>(static_cast<size_t>(length), sizeof line - 1);
        static_cast<void>(::write(STDERR_FILENO, line, size));
    }
    std::_Exit(kWrongThreadExitCode);
}
#endif

}  // namespace detail

void claimLibraryThread() { detail::g_libraryThread.store(currentThreadIdentity(), std::memory_order_relaxed); }

void endLibraryThread() { detail::g_libraryThread.store(nullptr, std::memory_order_relaxed); }

}  // namespace quorvan
