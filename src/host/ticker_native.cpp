/*
 * Calls `wake` from a background thread, sleeping a millisecond before each call, until `stop`
 * clears the flag the thread tests.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include "host/ticker.h"

namespace quorvan::host {

struct Ticker::State {
    std::function<void()> wake;
    std::thread thread;
    std::atomic<bool> running{false};
};

Ticker::Ticker(std::function<void()> wake) : state_(std::make_unique<State>()) { state_->wake = std::move(wake); }

Ticker::~Ticker() { stop(); }

void Ticker::start() {
    // A second start must not assign over a running std::thread, which would terminate the
    // program.
    if (state_->running.exchange(true)) return;
    state_->thread = std::thread([s = state_.get()] {
        while (s->running.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            s->wake();
        }
    });
}

void Ticker::stop() {
    if (!state_->running.exchange(false)) return;
    // After the join no wake is in progress, so the state can be destroyed.
    if (state_->thread.joinable()) state_->thread.join();
}

// The window's own thread shows frames; nothing to do here.
void Ticker::framePresented() {}

}  // namespace quorvan::host
