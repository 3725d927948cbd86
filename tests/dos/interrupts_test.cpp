// Interrupt handlers installed the DOS compilers' ways: dos.h's vector calls
// and _chain_intr, go32.h's protected-mode vector calls and chaining, the
// timer rate through the ports and delay, the keyboard's bytes at port 60h.
// Counts that must be exact are tested on a hand-stepped clock in the
// machine's own tests; here the real clock runs, so counts are bounds.
#include <vector>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/pc.h"
#include "quorvan/dos/sys/farptr.h"

namespace quorvan::dostest {
namespace {

class Interrupts : public DosMachine {
protected:
    void TearDown() override {
        for (unsigned vector : {0x08u, 0x09u, 0x1Cu}) _dos_setvect(vector, nullptr);
    }
};

volatile int g_ticks = 0;
__qv_dos_handler g_old = nullptr;
std::vector<unsigned char> g_codes;

void tick() { g_ticks = g_ticks + 1; }
void tickAndChain() {
    g_ticks = g_ticks + 1;
    _chain_intr(g_old);
}
void key() {
    g_codes.push_back(inportb(0x60));
    outportb(0x20, 0x20);
}

unsigned long biosTicks() { return _farpeekl(_dos_ds, 0x46C); }

void setRate(unsigned hz) {
    const unsigned divisor = 1193182u / hz;
    outportb(0x43, 0x36);
    outportb(0x40, static_cast<unsigned char>(divisor));
    outportb(0x40, static_cast<unsigned char>(divisor >> 8));
}

TEST_F(Interrupts, TimerHandlersByEveryDialectsCallsCountAtTheProgrammedRate) {
    struct Case {
        const char* name;
        void (*install)();
        bool chains;
    };
    const Case cases[] = {
        {"_dos_setvect", [] { _dos_setvect(0x08, tick); }, false},
        {"setvect", [] { setvect(0x08, tick); }, false},
        {"_dos_setvect, _chain_intr", [] {
             g_old = _dos_getvect(0x08);
             _dos_setvect(0x08, tickAndChain);
         }, true},
        {"go32 set", [] {
             _go32_dpmi_seginfo info = {};
             info.pm_offset = reinterpret_cast<unsigned long>(tick);
             _go32_dpmi_allocate_iret_wrapper(&info);
             _go32_dpmi_set_protected_mode_interrupt_vector(0x08, &info);
         }, false},
        {"go32 chain", [] {
             _go32_dpmi_seginfo info = {};
             info.pm_offset = reinterpret_cast<unsigned long>(tick);
             _go32_dpmi_chain_protected_mode_interrupt_vector(0x08, &info);
         }, true},
        {"1Ch", [] { _dos_setvect(0x1C, tick); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        g_ticks = 0;
        setRate(100);
        c.install();
        const unsigned long before = biosTicks();
        delay(500);
        // 50 ticks in the wait; the real clock may add some before and after.
        EXPECT_GE(g_ticks, 49);
        EXPECT_LE(g_ticks, 100);
        if (c.chains) {
            EXPECT_GE(biosTicks() - before, static_cast<unsigned long>(g_ticks));
        } else {
            EXPECT_EQ(biosTicks(), before);
        }
        TearDown();
    }
}

TEST_F(Interrupts, GetvectGivesTheOldHandlerBack) {
    const __qv_dos_handler bios = _dos_getvect(0x08);
    _go32_dpmi_seginfo old = {};
    _go32_dpmi_get_protected_mode_interrupt_vector(0x08, &old);
    EXPECT_EQ(reinterpret_cast<__qv_dos_handler>(old.pm_offset), bios);
    _dos_setvect(0x08, tick);
    EXPECT_EQ(getvect(0x08), tick);
    _go32_dpmi_set_protected_mode_interrupt_vector(0x08, &old);
    EXPECT_EQ(_dos_getvect(0x08), bios);
}

TEST_F(Interrupts, KeyboardHandlerReadsMakeAndBreakAtPort60h) {
    g_codes.clear();
    _dos_setvect(0x09, key);
    qv_machine_key_event(0x1E, 1);
    qv_machine_key_event(0x1E, 0);
    qv_machine_key_event(0x148, 1);
    EXPECT_FALSE(kbhit());  // a safe point: the handler ran, the BIOS did not
    EXPECT_EQ(g_codes, (std::vector<unsigned char>{0x1E, 0x9E, 0xE0, 0x48}));
}

TEST_F(Interrupts, ChainingTheKeyboardKeepsGetchWorking) {
    g_codes.clear();
    g_old = _dos_getvect(0x09);
    _dos_setvect(0x09, [] {
        g_codes.push_back(inportb(0x60));
        _chain_intr(g_old);
    });
    qv_machine_key_event(0x1E, 1);
    qv_machine_key_event(0x1E, 0);
    ASSERT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'a');
    EXPECT_EQ(g_codes.size(), 2u);
}

}  // namespace
}  // namespace quorvan::dostest
