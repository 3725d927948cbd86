// Keeps frames coming while presenters want them, also for a program that
// never waits. Natively a thread wakes the machine every millisecond
// (ticker_native.cpp). The browser build has no threads: there the machine
// looks at its clock by itself (clock_poll.h), and after a frame that no
// wait has shown the ticker gives the browser its turn, to paint it and to
// deliver input (ticker_web.cpp).
#pragma once

#include <functional>
#include <memory>

namespace quorvan::host {

class Ticker {
public:
    // `wake` is called from the ticker's thread, where there is one.
    explicit Ticker(std::function<void()> wake);
    ~Ticker();
    Ticker(const Ticker&) = delete;
    Ticker& operator=(const Ticker&) = delete;

    void start();
    void stop();

    // On the client's thread: presenters have just been handed a frame.
    void framePresented();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvan::host
