// The mouse driver's event handler installed the DOS compilers' ways: the
// 32-bit extender's real-mode callbacks (_go32_dpmi_allocate_real_mode_
// callback_retf, DPMI 0303h) passed as ES:DX through __dpmi_int, and the
// 32-bit compiler's protected-mode far pointer in ES:EDX through int386x;
// each is called at the next safe point with the event's registers.
#include <vector>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/dpmi.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/i86.h"
#include "quorvan/dos/sys/segments.h"

namespace quorvan::dostest {
namespace {

// Registers are widened to unsigned so that 16-bit real-mode fields and int arguments compare
// alike; the defaulted equality lets a test compare whole call lists.
struct Call {
    unsigned ax, bx, cx, dx, si, di;
    bool operator==(const Call&) const = default;
};
std::vector<Call> g_calls;

_go32_dpmi_registers g_go32Regs;
void go32Handler(_go32_dpmi_registers* r) { g_calls.push_back({r->x.ax, r->x.bx, r->x.cx, r->x.dx, r->x.si, r->x.di}); }

__dpmi_regs g_dpmiRegs;
// Takes no arguments, so the event can only be read from g_dpmiRegs. Callbacks for this handler
// must therefore be allocated with that same structure.
void dpmiHandler() {
    const __dpmi_regs& r = g_dpmiRegs;
    g_calls.push_back({r.x.ax, r.x.bx, r.x.cx, r.x.dx, r.x.si, r.x.di});
}

void argumentsHandler(int ax, int bx, int cx, int dx, int si, int di) {
    g_calls.push_back({static_cast<unsigned>(ax), static_cast<unsigned>(bx), static_cast<unsigned>(cx),
                       static_cast<unsigned>(dx), static_cast<unsigned>(si), static_cast<unsigned>(di)});
}

void realModeHandler(unsigned short segment, unsigned short offset, unsigned mask) {
    __dpmi_regs r = {};
    r.x.ax = 0x000C;
    r.x.cx = static_cast<unsigned short>(mask);
    r.x.es = segment;
    r.x.dx = offset;
    __dpmi_int(0x33, &r);
}

void farPointerHandler(void (*handler)(int, int, int, int, int, int), unsigned mask) {
    union REGS r = {};
    struct SREGS s;
    // Loads the current selectors first, because int386x takes the whole structure and only ES is
    // replaced below.
    segread(&s);
    r.x.eax = 0x000C;
    r.x.ecx = mask;
    r.x.edx = static_cast<unsigned>(FP_OFF(reinterpret_cast<void*>(handler)));
    s.es = FP_SEG(reinterpret_cast<void*>(handler));
    int386x(0x33, &r, &r, &s);
}

class MouseHandler : public DosMachine {
protected:
    // Also called directly by the table test, so each case starts with an empty call list. The
    // event at 0, 0 with no buttons fixes the position and button state that later events are
    // measured against.
    void SetUp() override {
        DosMachine::SetUp();
        g_calls.clear();
        union REGS r = {};
        r.x.eax = 0x0013;
        int86(0x10, &r, &r);
        qv_machine_mouse_event(0, 0, 0);
    }
};

TEST_F(MouseHandler, EveryDialectsHandlerGetsTheEventsItsMaskNames) {
    struct Case {
        const char* name;
        void (*install)();
    };
    const Case cases[] = {
        {"_go32_dpmi_allocate_real_mode_callback_retf", [] {
             _go32_dpmi_seginfo info = {};
             info.pm_offset = reinterpret_cast<unsigned long>(&go32Handler);
             // A failed assertion returns from this lambda only; the caller's loop still goes on
             // to compare the calls.
             ASSERT_EQ(_go32_dpmi_allocate_real_mode_callback_retf(&info, &g_go32Regs), 0);
             realModeHandler(info.rm_segment, info.rm_offset, 0x07);
         }},
        {"__dpmi_allocate_real_mode_callback", [] {
             __dpmi_raddr address = {};
             ASSERT_EQ(__dpmi_allocate_real_mode_callback(&dpmiHandler, &g_dpmiRegs, &address), 0);
             realModeHandler(address.segment, address.offset16, 0x07);
         }},
        {"int386x with ES:EDX the handler", [] { farPointerHandler(&argumentsHandler, 0x07); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.install();
        qv_machine_mouse_event(10, 20, 0);
        // The port read matters only as a safe point where a pending handler call can run; its
        // value is dropped.
        inportb(0x61);
        qv_machine_mouse_event(10, 20, 1);
        inportb(0x61);
        qv_machine_mouse_event(10, 20, 0);
        qv_machine_mouse_event(10, 20, 2);  // right: not in the mask
        inportb(0x61);
        // Each entry is event bit, buttons, x, y and the two motion counters. In mode 13h the
        // driver's x is doubled, so 10 gives 20 while y stays 20. The counters read 20 and 40 and
        // keep those values when only buttons change. The release reports buttons 0, its own
        // state, although the right button went down before the port read.
        EXPECT_EQ(g_calls, (std::vector<Call>{{0x01, 0, 20, 20, 20, 40}, {0x02, 1, 20, 20, 20, 40}, {0x04, 0, 20, 20, 20, 40}}));
    }
}

TEST_F(MouseHandler, MaskZeroRemovesAndSwapGivesTheProgramsPointerBack) {
    farPointerHandler(&argumentsHandler, 0x02);
    union REGS r = {};
    struct SREGS s;
    segread(&s);
    // Function 14h exchanges handlers: the new mask and address go in through CX and ES:EDX, and
    // the previous ones come back in the same registers.
    r.x.eax = 0x0014;
    r.x.ecx = 0;
    s.es = 0;
    r.x.edx = 0;
    int386x(0x33, &r, &r, &s);
    EXPECT_EQ(r.x.cx, 0x02);
    EXPECT_EQ(s.es, _my_cs());
    EXPECT_EQ(r.x.edx, static_cast<unsigned>(reinterpret_cast<uintptr_t>(&argumentsHandler)));
    qv_machine_mouse_event(0, 0, 1);
    inportb(0x61);
    EXPECT_TRUE(g_calls.empty());
    // Put back through 14h, removed through 0Ch with mask 0.
    r.x.eax = 0x0014;
    // Only the function number is reloaded, since r and s still hold the mask 0x02 and the address
    // returned by the first swap.
    int386x(0x33, &r, &r, &s);
    // The button is still down from the earlier event. It must come up first, or the next event
    // would be no new press; mask 0x02 ignores the release itself.
    qv_machine_mouse_event(0, 0, 0);
    qv_machine_mouse_event(0, 0, 1);
    inportb(0x61);
    EXPECT_EQ(g_calls.size(), 1u);
    // The address is still valid here, so the mask of 0 alone has to stop the calls.
    farPointerHandler(&argumentsHandler, 0);
    qv_machine_mouse_event(0, 0, 0);
    qv_machine_mouse_event(0, 0, 1);
    inportb(0x61);
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(MouseHandler, FreedCallbacksAreNeverCalled) {
    _go32_dpmi_seginfo info = {};
    info.pm_offset = reinterpret_cast<unsigned long>(&go32Handler);
    ASSERT_EQ(_go32_dpmi_allocate_real_mode_callback_retf(&info, &g_go32Regs), 0);
    realModeHandler(info.rm_segment, info.rm_offset, 0x02);
    // The driver still holds the callback's address with mask 0x02 when it is freed, so the press
    // below would reach go32Handler if the freed entry stayed live.
    _go32_dpmi_free_real_mode_callback(&info);
    qv_machine_mouse_event(0, 0, 1);
    inportb(0x61);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(MouseHandler, ThirtyTwoCallbacksAtOnce) {
    std::vector<__dpmi_raddr> made;
    for (int i = 0; i < 32; ++i) {
        __dpmi_raddr address = {};
        // The same handler and structure are passed each time, and every allocation still takes an
        // entry of its own.
        ASSERT_EQ(__dpmi_allocate_real_mode_callback(&dpmiHandler, &g_dpmiRegs, &address), 0) << i;
        made.push_back(address);
    }
    __dpmi_raddr more = {};
    EXPECT_EQ(__dpmi_allocate_real_mode_callback(&dpmiHandler, &g_dpmiRegs, &more), -1);
    EXPECT_EQ(__dpmi_error, 0x8015);
    EXPECT_EQ(__dpmi_free_real_mode_callback(&made[7]), 0);
    // With the other 31 still held, the entry freed from made[7] is the only one left, so the new
    // callback must get the same segment and offset.
    EXPECT_EQ(__dpmi_allocate_real_mode_callback(&dpmiHandler, &g_dpmiRegs, &more), 0);
    EXPECT_EQ(more.segment, made[7].segment);
    EXPECT_EQ(more.offset16, made[7].offset16);
}

}  // namespace
}  // namespace quorvan::dostest
