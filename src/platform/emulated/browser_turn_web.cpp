#include "platform/emulated/browser_turn.h"

#include <emscripten.h>

namespace {

// A turn that asks for no time: one message through a channel. A timer of
// 0 ms would do, but browsers hold timers set from timers to 4 ms or more,
// which would slow a program that runs as fast as it goes to a crawl. The
// wake-up goes as emscripten_sleep's does: the runtime is kept alive
// meanwhile, and the program's end after it ends the runtime. The library's
// link options name this function among those that sleep (ASYNCIFY_IMPORTS).
// clang-format off
EM_JS(void, qv_browser_turn_now, (), {
    Asyncify.handleSleep(function (wakeUp) {
        if (!Module.qvTurnChannel) {
            var channel = new MessageChannel();
            channel.port1.onmessage = function () {
                var wake = Module.qvTurnWake;
                Module.qvTurnWake = null;
                runtimeKeepalivePop();
                callUserCallback(wake);
            };
            Module.qvTurnChannel = channel;
        }
        runtimeKeepalivePush();
        Module.qvTurnWake = wakeUp;
        Module.qvTurnChannel.port2.postMessage(0);
    });
});
// clang-format on

}  // namespace

namespace quorvan::emulated {

namespace {

uint64_t g_turns = 0;

}  // namespace

void giveBrowserTurn(unsigned ms) {
    ++g_turns;
    if (ms == 0) qv_browser_turn_now();
    else emscripten_sleep(ms);
}

uint64_t browserTurns() { return g_turns; }

}  // namespace quorvan::emulated
