#include "platform/emulated/browser_turn.h"

#include <emscripten.h>

namespace quorvan::emulated {

namespace {

uint64_t g_turns = 0;

}  // namespace

void giveBrowserTurn(unsigned ms) {
    ++g_turns;
    emscripten_sleep(ms);
}

uint64_t browserTurns() { return g_turns; }

}  // namespace quorvan::emulated
