// The program's interrupt handlers run on the library's thread, between the
// program's own steps, while another thread sends keys and the timer runs
// fast: the handlers and the program share plain variables, which
// ThreadSanitizer would report if the two ever ran at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/host.h"
#include "quorvan/machine.h"

namespace quorvan {
namespace {

// Shared by the handlers and the program, without synchronisation, as in a
// DOS program.
int g_ticks = 0;
int g_keys = 0;
int g_mouseCalls = 0;
int g_inHandler = 0;
bool g_overlap = false;
bool g_foreignThread = false;
std::thread::id g_programThread;

void enter() {
    if (g_inHandler++ != 0) g_overlap = true;
    if (std::this_thread::get_id() != g_programThread) g_foreignThread = true;
}

void timer() {
    enter();
    ++g_ticks;
    --g_inHandler;
}

void keyboard() {
    enter();
    qv_machine_inp(0x60);
    ++g_keys;
    qv_machine_outp(0x20, 0x20);
    --g_inHandler;
}

void mouse(QV_REGS*, void*) {
    enter();
    ++g_mouseCalls;
    --g_inHandler;
}

TEST(InterruptThreads, HandlersRunOnTheProgramsThreadOnlyAndNeverAlongsideIt) {
    host::Host::destroyInstance();
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    config.echo_console = 0;
    ASSERT_EQ(qv_machine_restart(&config), 1);
    g_programThread = std::this_thread::get_id();
    g_ticks = g_keys = g_mouseCalls = g_inHandler = 0;
    g_overlap = g_foreignThread = false;
    qv_machine_outp(0x43, 0x36);  // 1 kHz
    qv_machine_outp(0x40, 0xA9);
    qv_machine_outp(0x40, 0x04);
    qv_machine_set_vector(0x08, &timer);
    qv_machine_set_vector(0x09, &keyboard);
    const uint32_t callback = qv_machine_allocate_callback(&mouse, nullptr);
    QV_REGS r{};
    r.x.eax = 0x000C;
    r.x.ecx = 0x0006;  // left pressed, released
    r.x.es = static_cast<uint16_t>(callback >> 16);
    r.x.edx = callback & 0xFFFF;
    qv_machine_int86(0x33, &r);

    constexpr int kPresses = 200;
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        for (int i = 0; i < kPresses; ++i) {
            qv_machine_key_event(0x1E, 1);
            qv_machine_key_event(0x1E, 0);
            qv_machine_mouse_event(i, i, 1);
            qv_machine_mouse_event(i, i, 0);
            if (i % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sent.store(true);
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int seenTicks = 0;
    while ((!sent.load() || g_keys < 2 * kPresses) && std::chrono::steady_clock::now() < give_up) {
        // The program's own steps read and write what the handlers change.
        seenTicks = g_ticks;
        g_ticks = seenTicks;
        qv_machine_delay(1);
        qv_machine_retrace_count();
    }
    sender.join();
    qv_machine_set_vector(0x08, nullptr);
    qv_machine_set_vector(0x09, nullptr);
    EXPECT_EQ(g_keys, 2 * kPresses);
    EXPECT_GT(g_ticks, 0);
    // Calls that wait too long are dropped, oldest first: not all need come.
    EXPECT_GT(g_mouseCalls, 0);
    EXPECT_LE(g_mouseCalls, 2 * kPresses);
    EXPECT_FALSE(g_overlap);
    EXPECT_FALSE(g_foreignThread);
    host::Host::destroyInstance();
    qv_machine_restart(&config);
}

}  // namespace
}  // namespace quorvan
