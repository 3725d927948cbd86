#include "host/ticker.h"
#include "platform/emulated/browser_turn.h"

namespace quorvan::host {

struct Ticker::State {
    bool running = false;
    uint64_t turnsAtLastFrame = 0;
};

Ticker::Ticker(std::function<void()>) : state_(std::make_unique<State>()) {}

Ticker::~Ticker() = default;

void Ticker::start() {
    state_->running = true;
    state_->turnsAtLastFrame = emulated::browserTurns();
}

void Ticker::stop() { state_->running = false; }

// A program that waits for retrace gives the browser a turn at every wait;
// one that never waits gets a turn here, once per frame, so that the page
// paints and its keys and mouse moves come in.
void Ticker::framePresented() {
    if (!state_->running) return;
    if (emulated::browserTurns() == state_->turnsAtLastFrame) emulated::giveBrowserTurn(0);
    state_->turnsAtLastFrame = emulated::browserTurns();
}

}  // namespace quorvan::host
