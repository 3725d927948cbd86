// Natively a host thread wakes the machine whenever it should look at its
// clock. The browser build has no threads, so there the machine looks by
// itself every so many entries; the host then presents a retrace that has
// passed and gives the browser its turn.
#pragma once

namespace quorvan::emulated {

#ifdef __EMSCRIPTEN__
class ClockPoll {
public:
    // True once every kEntries calls.
    bool due() {
        if (--left_ != 0) return false;
        left_ = kEntries;
        return true;
    }

private:
    // A look costs a call out to the page's clock; the dearest entry points
    // (a full-screen bar) take well under a millisecond, so 64 of them still
    // notice each retrace in time.
    static constexpr unsigned kEntries = 64;
    unsigned left_ = kEntries;
};
#else
class ClockPoll {
public:
    static constexpr bool due() { return false; }
};
#endif

}  // namespace quorvan::emulated
