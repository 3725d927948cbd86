// The mouse driver's event handler (int 33h 0Ch, 14h): host events that the
// call mask names become calls of the handler at the next safe point, with
// the conditions, buttons, position and running mickey counts in the
// registers; mask 0 and reset remove it; 14h swaps handlers.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

struct Call {
    uint16_t ax, bx, cx, dx, si, di;
    bool operator==(const Call&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << std::hex << "{ax " << c.ax << ", bx " << c.bx << ", cx " << c.cx << ", dx " << c.dx << ", si " << c.si
               << ", di " << c.di << "}";
}

struct Point {
    int x, y;
    uint8_t buttons;
};

RealModeCallRegs int33(EmulatedPc& pc, uint16_t function, uint16_t cx = 0, uint32_t handler = 0) {
    RealModeCallRegs r{};
    r.eax = function;
    r.ecx = cx;
    r.es = static_cast<uint16_t>(handler >> 16);
    r.edx = handler & 0xFFFF;
    EXPECT_TRUE(pc.realModeInterrupt(0x33, r));
    return r;
}

// Mode 13h (x doubled in the driver's screen), the pointer known at 0, 0,
// a callback that records its calls.
class EventHandler : public ::testing::Test {
protected:
    void SetUp() override {
        RealModeCallRegs mode{};
        mode.eax = 0x0013;
        pc.videoInterrupt(mode);
        pc.mouseEvent({0, 0, 0});
        handler = pc.callbacks().allocate([this](RealModeCallRegs& r) {
            calls.push_back({static_cast<uint16_t>(r.eax), static_cast<uint16_t>(r.ebx), static_cast<uint16_t>(r.ecx),
                             static_cast<uint16_t>(r.edx), static_cast<uint16_t>(r.esi), static_cast<uint16_t>(r.edi)});
        });
        ASSERT_NE(handler, 0u);
    }
    // One host event, then a safe point.
    void event(const Point& p) {
        pc.mouseEvent({p.x, p.y, p.buttons});
        pc.poll();
    }

    EmulatedPc pc{testing::quietConfig()};
    uint32_t handler = 0;
    std::vector<Call> calls;
};

TEST_F(EventHandler, CallsForTheConditionsTheMaskNames) {
    struct Case {
        const char* name;
        uint16_t mask;
        std::vector<Point> events;
        std::vector<Call> expected;
    };
    // Mickeys from 0, 0: 2 per picture pixel across (x doubled), 2 per
    // line down (8 per 8 pixels across, 16 down).
    const Case cases[] = {
        {"moves", 0x01, {{10, 20, 0}, {11, 20, 0}, {11, 20, 0}},
         {{0x01, 0, 20, 20, 20, 40}, {0x01, 0, 22, 20, 22, 40}}},
        {"presses and releases of each button", 0x7E, {{0, 0, 1}, {0, 0, 3}, {0, 0, 7}, {0, 0, 6}, {0, 0, 0}},
         {{0x02, 1, 0, 0, 0, 0}, {0x08, 3, 0, 0, 0, 0}, {0x20, 7, 0, 0, 0, 0}, {0x04, 6, 0, 0, 0, 0}, {0x50, 0, 0, 0, 0, 0}}},
        {"a move with a press", 0x03, {{5, 6, 1}}, {{0x03, 1, 10, 6, 10, 12}}},
        {"only what the mask names", 0x02, {{5, 6, 1}, {7, 6, 1}, {7, 6, 0}}, {{0x02, 1, 10, 6, 10, 12}}},
        {"moves going back", 0x01, {{10, 0, 0}, {4, 0, 0}}, {{0x01, 0, 20, 0, 20, 0}, {0x01, 0, 8, 0, 8, 0}}},
        {"the whole mask", 0xFFFF, {{1, 1, 2}}, {{0x09, 2, 2, 1, 2, 2}}},
        {"mask 0: none", 0x00, {{10, 20, 1}, {0, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        calls.clear();
        int33(pc, 0x000C, c.mask, handler);
        for (const Point& p : c.events) event(p);
        EXPECT_EQ(calls, c.expected);
        int33(pc, 0x0000);
        pc.mouseEvent({0, 0, 0});
    }
}

TEST_F(EventHandler, CallsWaitForTheNextSafePointAndMovesInARowBecomeOne) {
    int33(pc, 0x000C, 0x07, handler);
    pc.mouseEvent({10, 0, 0});
    pc.mouseEvent({12, 0, 0});
    pc.mouseEvent({12, 0, 1});
    pc.mouseEvent({14, 0, 1});
    EXPECT_TRUE(calls.empty());
    uint8_t port = pc.inPort(0x61);  // a safe point
    (void)port;
    EXPECT_EQ(calls, (std::vector<Call>{{0x01, 0, 24, 0, 24, 0}, {0x02, 1, 24, 0, 24, 0}, {0x01, 1, 28, 0, 28, 0}}));
}

TEST_F(EventHandler, AProgramThatMakesNoCallLosesTheOldestFirst) {
    int33(pc, 0x000C, 0x06, handler);
    const size_t events = emulated::MouseDriver::kMaxEventCalls + 10;
    for (size_t i = 0; i < events; ++i) pc.mouseEvent({0, 0, static_cast<uint8_t>(i % 2 == 0 ? 1 : 0)});
    pc.poll();
    ASSERT_EQ(calls.size(), emulated::MouseDriver::kMaxEventCalls);
    EXPECT_EQ(calls.front().ax, 0x02);  // the 11th event, a press
    EXPECT_EQ(calls.back().ax, 0x04);
}

TEST_F(EventHandler, RemovedByMaskZeroAndByReset) {
    for (const uint16_t function : {0x000C, 0x0000, 0x0021}) {
        SCOPED_TRACE(function);
        calls.clear();
        int33(pc, 0x000C, 0x7F, handler);
        EXPECT_TRUE(pc.mouse().hasEventHandler());
        if (function == 0x000C) int33(pc, 0x000C, 0, handler);
        else int33(pc, function);
        EXPECT_FALSE(pc.mouse().hasEventHandler());
        event({3, 3, 1});
        event({0, 0, 0});
        EXPECT_TRUE(calls.empty());
    }
}

// The call that changes the handler is a safe point: what came before goes
// to the old one.
TEST_F(EventHandler, PendingCallsGoWithTheHandlerTheyCameFor) {
    int33(pc, 0x000C, 0x02, handler);
    pc.mouseEvent({0, 0, 1});
    int33(pc, 0x000C, 0x04, handler);
    pc.mouseEvent({0, 0, 0});
    pc.poll();
    EXPECT_EQ(calls, (std::vector<Call>{{0x02, 1, 0, 0, 0, 0}, {0x04, 0, 0, 0, 0, 0}}));
}

TEST_F(EventHandler, SwapGivesTheOldMaskAndHandler) {
    std::vector<uint16_t> second;
    const uint32_t other = pc.callbacks().allocate([&](RealModeCallRegs& r) { second.push_back(static_cast<uint16_t>(r.eax)); });
    RealModeCallRegs r = int33(pc, 0x0014, 0x02, handler);
    EXPECT_EQ(r.ecx & 0xFFFF, 0u);
    EXPECT_EQ(uint32_t{r.es} << 16 | (r.edx & 0xFFFF), 0u);
    r = int33(pc, 0x0014, 0x04, other);
    EXPECT_EQ(r.ecx & 0xFFFF, 0x02u);
    EXPECT_EQ(uint32_t{r.es} << 16 | (r.edx & 0xFFFF), handler);
    event({0, 0, 1});
    event({0, 0, 0});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(second, std::vector<uint16_t>{0x04});
}

TEST_F(EventHandler, AnAddressThatIsNoCallbackIsNeverCalled) {
    // Real-mode code in conventional memory: the machine cannot run it.
    int33(pc, 0x000C, 0x7F, 0x12340000u);
    event({5, 5, 1});
    EXPECT_TRUE(pc.callbacks().free(handler));
    int33(pc, 0x000C, 0x7F, handler);  // freed: no longer a callback
    event({6, 6, 0});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(pc.callbacks().free(handler));
}

// Random calls of 00h, 0Ch and 14h (good and bad addresses, any mask),
// random host events and safe points: every call goes to the handler
// installed, names only conditions of its mask, and no more calls come than
// events.
TEST_F(EventHandler, RandomSequencesKeepToTheMaskAndTheHandler) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    struct Seen {
        int slot;
        uint16_t ax;
    };
    std::vector<Seen> seen;
    uint32_t addresses[3];
    for (int i = 0; i < 3; ++i) {
        addresses[i] = pc.callbacks().allocate([&seen, i](RealModeCallRegs& r) { seen.push_back({i, static_cast<uint16_t>(r.eax)}); });
    }
    int slot = -1;  // the handler installed: a callback, or -1 for none or another address
    uint16_t mask = 0;
    size_t events = 0;
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = random() % 10;
        // A call of the driver is a safe point first: what waits goes to
        // the handler installed before it.
        const int before = slot;
        const uint16_t beforeMask = mask;
        if (what == 0) {
            const unsigned choice = random() % 5;  // three callbacks, a stray address, none
            const uint32_t address = choice < 3 ? addresses[choice] : choice == 3 ? (random() & 0x7FFFFFFFu) : 0;  // below F800h
            const auto newMask = static_cast<uint16_t>(random());
            int33(pc, random() % 2 ? 0x000C : 0x0014, newMask, address);
            slot = choice < 3 && (newMask & 0x7F) ? static_cast<int>(choice) : -1;
            mask = static_cast<uint16_t>(newMask & 0x7F);
        } else if (what == 1) {
            int33(pc, 0x0000);
            slot = -1;
        } else if (what < 7) {
            pc.mouseEvent({static_cast<int>(random() % 400) - 40, static_cast<int>(random() % 260) - 30,
                           static_cast<uint8_t>(random() % 8)});
            ++events;
        } else {
            pc.poll();
        }
        for (const Seen& s : seen) {
            ASSERT_EQ(s.slot, what <= 1 ? before : slot) << "step " << step;
            ASSERT_NE(s.ax, 0) << "step " << step;
            ASSERT_EQ(s.ax & ~(what <= 1 ? beforeMask : mask), 0) << "step " << step;
        }
        ASSERT_LE(seen.size(), events);
        events -= seen.size();
        seen.clear();
        if (what <= 1) events = 0;  // what waited went with the old handler
    }
}

TEST(RealModeCallbacks, ThirtyTwoAddressesAtOneParagraphEach) {
    emulated::RealModeCallbacks callbacks;
    std::vector<uint32_t> addresses;
    for (unsigned i = 0; i < emulated::RealModeCallbacks::kCount; ++i) {
        addresses.push_back(callbacks.allocate([](RealModeCallRegs&) {}));
        EXPECT_EQ(addresses.back(), 0xF8000000u + 16 * i);
    }
    EXPECT_EQ(callbacks.allocate([](RealModeCallRegs&) {}), 0u);
    RealModeCallRegs r{};
    for (const uint32_t wrong : {0xF8000001u, 0xF8000200u, 0xF7000000u, 0u}) EXPECT_FALSE(callbacks.call(wrong, r));
    EXPECT_TRUE(callbacks.free(addresses[3]));
    EXPECT_EQ(callbacks.allocate([](RealModeCallRegs&) {}), addresses[3]);
}

}  // namespace
}  // namespace quorvan
