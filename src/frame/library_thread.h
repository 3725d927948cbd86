// The library and its machine belong to the thread that started them.
//
// Every entry point begins with QUORVAN_ENTRY() (or QUORVAN_ENTRY_OR(result)
// for one that returns a value): on the library's thread the call goes on at
// the cost of one comparison; once the library has been unloaded it does
// nothing, whichever thread calls; from any other thread it ends the program
// with one line on standard error, before it touches anything.
#pragma once

#include <atomic>

namespace quorvan {

// The exit code of a program ended by a call from another thread.
inline constexpr int kWrongThreadExitCode = 70;

namespace detail {
// The thread that started the library, or null while none owns it (after the
// unload handler).
extern std::atomic<const void*> g_libraryThread;
// The slow path of an entry off the library's thread: returns (and the entry
// returns at once) only once the library has been unloaded; otherwise ends
// the program, naming `entry`. Returning nothing, it lets the fast path keep
// no arguments alive across the call.
#if defined(__EMSCRIPTEN__)
// The browser build runs on one thread, so an entry off the library's thread
// is one before the start or after the unload: it returns. Inline and empty,
// the check calls nothing, so an entry point that reaches no other call is
// no function the browser's unwinding has to instrument.
inline void refuseEntry(const char*) {}
#else
void refuseEntry(const char* entry);
#endif
}  // namespace detail

// An identity of the calling thread, unique among the threads alive: its
// thread pointer, which costs one register read.
inline const void* currentThreadIdentity() {
#if defined(__EMSCRIPTEN__)
    return &detail::g_libraryThread;  // the browser build runs on one thread
#elif defined(__has_builtin) && __has_builtin(__builtin_thread_pointer)
    return __builtin_thread_pointer();
#else
    static thread_local const char marker = 0;
    return &marker;
#endif
}

inline bool onLibraryThread() {
    return currentThreadIdentity() == detail::g_libraryThread.load(std::memory_order_relaxed);
}

// Whether the library has ended (its unload handler has run).
inline bool libraryEnded() { return detail::g_libraryThread.load(std::memory_order_relaxed) == nullptr; }

// The calling thread owns the library from now on (it starts it).
void claimLibraryThread();
// No thread owns the library any more: entry points do nothing from here on.
void endLibraryThread();

}  // namespace quorvan

#define QUORVAN_ENTRY()                                  \
    do {                                                 \
        if (!::quorvan::onLibraryThread()) [[unlikely]] { \
            ::quorvan::detail::refuseEntry(__func__);    \
            return;                                      \
        }                                                \
    } while (0)

#define QUORVAN_ENTRY_OR(result)                         \
    do {                                                 \
        if (!::quorvan::onLibraryThread()) [[unlikely]] { \
            ::quorvan::detail::refuseEntry(__func__);    \
            return result;                               \
        }                                                \
    } while (0)
