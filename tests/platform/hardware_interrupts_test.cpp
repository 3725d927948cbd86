// Interrupt handlers of the program's own on the emulated PC's timer and
// keyboard, on a clock that the tests step by hand: rates programmed
// through ports 43h and 40h against waits, the BIOS's handlers as the old
// vectors, the scan code bytes at port 60h, and the safe points at which
// handlers run.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/little_endian.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using emulated::ManualTimeSource;

// Elapsed time and key events only make interrupts pending; a call into the machine, such as a
// port access, a delay or a retrace count, then runs the handlers that are due. These are plain
// functions without arguments, so they leave what they saw in globals, which the tests compare
// with the programmed rate or the expected bytes. Tests that check those globals call reset()
// first, since the globals outlive each machine. Handlers that chain need g_old fetched before
// their own vector is set. The clock counts nanoseconds, and this is one millisecond of them.
constexpr uint64_t kMs = 1000000;

// Both pointers are borrowed. The library owns the PC and the PC owns the time source, so neither
// may be used once another machine has been started.
struct Machine {
    EmulatedPc* pc;
    ManualTimeSource* time;
};

Machine startManualMachine() {
    auto source = std::make_unique<ManualTimeSource>();
    // The raw pointers are taken before the moves, which leave the unique_ptrs empty.
    ManualTimeSource* time = source.get();
    auto pc = std::make_unique<EmulatedPc>(testing::quietConfig(), std::move(source));
    EmulatedPc* ref = pc.get();
    // The end of the program becomes a C++ exception, which gtest can report as a failure of the
    // test.
    ref->setProgramEndHandler([](int code) { throw testing::ProgramEnded{code}; });
    restartLibrary(std::move(pc));
    return {ref, time};
}

// The BIOS data area holds the tick count as four little-endian bytes at 46Ch.
uint32_t biosTicks() { return loadLe32(static_cast<uint8_t*>(qv_machine_linear(0x46C, 4))); }

// Function 00h returns the count in CX:DX, high word in CX. It also reports and clears the
// midnight flag in AL, so a test of that flag must not call this first.
uint32_t int1aTicks() {
    QV_REGS r{};
    r.x.eax = 0x0000;
    qv_machine_int86(0x1A, &r);
    return (r.x.ecx & 0xFFFF) << 16 | (r.x.edx & 0xFFFF);
}

// The counter takes 16 bits through an 8-bit port: 17045 is 4295h and goes out as 95h, then 42h.
void setTimerDivisor(uint32_t divisor) {
    qv_machine_outp(0x43, 0x36);  // channel 0, low then high byte, mode 3
    qv_machine_outp(0x40, static_cast<uint8_t>(divisor));
    qv_machine_outp(0x40, static_cast<uint8_t>(divisor >> 8));
}

// What the handlers saw.
int g_ticks = 0;
int g_userTicks = 0;
int g_depth = 0;
int g_deepest = 0;
std::vector<uint8_t> g_codes;
// The vector that was there before the test's handler. The chaining handlers call it unchecked, so
// it must be set before the first interrupt.
QV_INTERRUPT_HANDLER g_old = nullptr;

void reset() {
    g_ticks = g_userTicks = g_depth = g_deepest = 0;
    g_codes.clear();
    g_old = nullptr;
}

void countTick() { ++g_ticks; }
void countUserTick() { ++g_userTicks; }
void countTickAndChain() {
    ++g_ticks;
    g_old();
}
// A handler that waits inside itself: the ticks of its wait must not nest.
void waitingTick() {
    // The depth rises before the wait and falls after it, so a tick delivered during the wait
    // would record a depth of 2.
    ++g_depth;
    if (g_depth > g_deepest) g_deepest = g_depth;
    ++g_ticks;
    qv_machine_delay(20);
    --g_depth;
}
void readScanCode() {
    g_codes.push_back(qv_machine_inp(0x60));
    // Bit 7 of port 61h is raised and lowered again while the other bits are written back as read.
    qv_machine_outp(0x61, static_cast<uint8_t>(qv_machine_inp(0x61) | 0x80));  // acknowledge
    qv_machine_outp(0x61, static_cast<uint8_t>(qv_machine_inp(0x61) & 0x7F));
    qv_machine_outp(0x20, 0x20);  // end of interrupt
}
// Reading port 60h here must not use up the byte, for the old handler reads it again.
// Acknowledgement and end of interrupt are not done here, unlike in readScanCode().
void readScanCodeAndChain() {
    g_codes.push_back(qv_machine_inp(0x60));
    g_old();
}

TEST(HardwareInterrupts, TimerHandlerCountsTicksAtTheRateProgrammedThroughThePorts) {
    struct Case {
        const char* name;
        uint32_t divisor;  // 0: not reprogrammed (65536, the power-on rate)
        uint32_t waitMs;
    };
    const Case cases[] = {
        {"18.2 Hz at power-on", 0, 2000},
        {"70 Hz", 17045, 1000},
        {"100 Hz", 11932, 1000},
        {"1 kHz", 1193, 1000},
        {"1 kHz, a short wait", 1193, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        startManualMachine();
        if (c.divisor) setTimerDivisor(c.divisor);
        qv_machine_set_vector(0x08, &countTick);
        qv_machine_delay(c.waitMs);
        // 1193182 / 17045 is about 70 ticks a second; at 65536 it is 18.2, which makes about 36.4
        // in 2000 ms. The tolerance of one covers the unfinished period.
        const double hz = 1193182.0 / (c.divisor ? c.divisor : 65536);
        EXPECT_NEAR(g_ticks, hz * c.waitMs / 1000, 1.0);
        // The program's handler did not chain: the BIOS counted nothing.
        EXPECT_EQ(biosTicks(), 0u);
    }
}

TEST(HardwareInterrupts, HandlersRunAtTheNextSafePointAndNeverNest) {
    reset();
    Machine m = startManualMachine();
    setTimerDivisor(1193);
    qv_machine_set_vector(0x08, &countTick);
    m.time->advance(10 * kMs);
    EXPECT_EQ(g_ticks, 0);  // no call into the machine: nothing runs
    qv_machine_inp(0x61);
    // A divisor of 1193 gives a period just under 1 ms, so 10 ms hold ten ticks. A single port
    // read delivers the whole backlog, not just the latest tick.
    EXPECT_EQ(g_ticks, 10);
    m.time->advance(5 * kMs);
    qv_machine_retrace_count();
    EXPECT_EQ(g_ticks, 15);

    reset();
    startManualMachine();
    setTimerDivisor(1193);
    qv_machine_set_vector(0x08, &waitingTick);
    qv_machine_delay(100);
    EXPECT_EQ(g_deepest, 1);
    // Each run takes 20 ms of the 100 ms wait, which leaves room for about five; four is the lower
    // bound.
    EXPECT_GE(g_ticks, 4);
}

TEST(HardwareInterrupts, TheBiosTimerCountsAtTheBiosDataAreaAndCallsTheUserTick) {
    struct Case {
        const char* name;
        QV_INTERRUPT_HANDLER timer;  // null: the BIOS's own
        bool userTick;
    };
    const Case cases[] = {
        {"BIOS alone", nullptr, false},
        {"user tick 1Ch", nullptr, true},
        {"program handler chaining", &countTickAndChain, false},
        {"program handler chaining, user tick", &countTickAndChain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        startManualMachine();
        setTimerDivisor(11932);  // 100 Hz
        // Fetched before the program's handler goes in; afterwards it would be that handler
        // itself, and chaining would recurse without end.
        g_old = qv_machine_get_vector(0x08);
        if (c.timer) qv_machine_set_vector(0x08, c.timer);
        if (c.userTick) qv_machine_set_vector(0x1C, &countUserTick);
        qv_machine_delay(1000);
        const uint32_t ticks = int1aTicks();
        EXPECT_NEAR(ticks, 100, 1);
        // Interrupt 1Ah and the BIOS data area must show the same counter.
        EXPECT_EQ(biosTicks(), ticks);
        if (c.timer) {
            EXPECT_EQ(static_cast<uint32_t>(g_ticks), ticks);
        }
        // The user tick hangs on the BIOS handler, so with a program handler on vector 08h it runs
        // only because that one chains.
        EXPECT_EQ(static_cast<uint32_t>(g_userTicks), c.userTick ? ticks : 0u);
    }
}

TEST(HardwareInterrupts, TickCountWrapsAtMidnightAndSetsTheFlag) {
    startManualMachine();
    // Function 01h sets the count from CX:DX, here 1800AFh. The first tick reaches 1800B0h and
    // becomes 0 with the flag set; the second makes it 1.
    QV_REGS r{};
    r.x.eax = 0x0100;
    r.x.ecx = 0x0018;
    r.x.edx = 0x00AF;  // one tick before 1800B0h
    qv_machine_int86(0x1A, &r);
    qv_machine_delay(120);  // two ticks at 18.2 Hz
    r = {};
    qv_machine_int86(0x1A, &r);
    EXPECT_EQ(r.x.eax & 0xFF, 1u);
    EXPECT_EQ((r.x.ecx & 0xFFFF) << 16 | (r.x.edx & 0xFFFF), 1u);
    r = {};
    qv_machine_int86(0x1A, &r);
    EXPECT_EQ(r.x.eax & 0xFF, 0u);  // read once, then cleared
}

TEST(HardwareInterrupts, KeyboardHandlerSeesMakeAndBreakBytesAtPort60h) {
    struct Case {
        const char* name;
        uint16_t scanCode;
        std::vector<uint8_t> bytes;  // pressed, then released
    };
    // Releasing a key repeats its code with bit 7 set: 1Eh, then 9Eh. Codes with bit 100h put E0h
    // before both, so 11Dh gives E0 1D and E0 9D. Pause, 145h, differs and uses sequences that
    // begin with E1h.
    const Case cases[] = {
        {"A", 0x1E, {0x1E, 0x9E}},
        {"Escape", 0x01, {0x01, 0x81}},
        {"left Shift", 0x2A, {0x2A, 0xAA}},
        {"right Ctrl", 0x11D, {0xE0, 0x1D, 0xE0, 0x9D}},
        {"grey up arrow", 0x148, {0xE0, 0x48, 0xE0, 0xC8}},
        {"Pause", 0x145, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        startManualMachine();
        qv_machine_set_vector(0x09, &readScanCode);
        qv_machine_key_event(c.scanCode, 1);
        qv_machine_key_event(c.scanCode, 0);
        EXPECT_TRUE(g_codes.empty());  // not before a safe point
        qv_machine_retrace_count();
        // The handler reads one byte per run, so a Pause press and release take six interrupts, in
        // order.
        EXPECT_EQ(g_codes, c.bytes);
        EXPECT_TRUE(qv_machine_keyboard_empty());  // not chained: the BIOS saw nothing
    }
}

TEST(HardwareInterrupts, HeldKeysInAKeyTableFromPort60h) {
    // Static, because the vector takes a plain function pointer and a lambda with captures does
    // not convert to one.
    static bool held[128];
    for (bool& k : held) k = false;
    startManualMachine();
    qv_machine_set_vector(0x09, [] {
        const uint8_t code = qv_machine_inp(0x60);
        // The low seven bits pick the key and bit 7 tells release from press: 39h sets entry 39h,
        // B9h clears it.
        held[code & 0x7F] = (code & 0x80) == 0;
        qv_machine_outp(0x20, 0x20);
    });
    qv_machine_key_event(0x4B, 1);  // left arrow (keypad code)
    qv_machine_key_event(0x39, 1);  // space
    qv_machine_inp(0x61);
    EXPECT_TRUE(held[0x4B]);
    EXPECT_TRUE(held[0x39]);
    qv_machine_key_event(0x39, 0);
    qv_machine_inp(0x61);
    EXPECT_TRUE(held[0x4B]);
    EXPECT_FALSE(held[0x39]);
}

TEST(HardwareInterrupts, ChainingTheOldKeyboardVectorFillsTheBiosBuffer) {
    reset();
    startManualMachine();
    g_old = qv_machine_get_vector(0x09);
    qv_machine_set_vector(0x09, &readScanCodeAndChain);
    qv_machine_key_event(0x2A, 1);  // Shift
    qv_machine_key_event(0x1E, 1);  // A
    qv_machine_key_event(0x1E, 0);
    qv_machine_key_event(0x2A, 0);
    qv_machine_key_event(0x148, 1);  // grey up arrow
    qv_machine_inp(0x61);
    EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x2A, 0x1E, 0x9E, 0xAA, 0xE0, 0x48}));
    // The scan code is in the high byte and the character in the low one: 1Eh with 41h, a capital
    // A because Shift was down. For the grey arrow, function 10h gives E0h in place of a
    // character. Shift itself stores no key.
    const uint16_t expected[] = {0x1E41, 0x48E0};
    for (uint16_t key : expected) {
        QV_REGS r{};
        r.x.eax = 0x1000;
        qv_machine_int86(0x16, &r);
        EXPECT_EQ(r.x.eax & 0xFFFF, key);
    }
    EXPECT_TRUE(qv_machine_keyboard_empty());
}

TEST(HardwareInterrupts, KeysBeyondTheKeyboardsBufferAreLostWhileNoSafePointComes) {
    reset();
    startManualMachine();
    qv_machine_set_vector(0x09, &readScanCode);
    for (int i = 0; i < 1500; ++i) {
        qv_machine_key_event(0x148, 1);  // two bytes each
        qv_machine_key_event(0x148, 0);
    }
    qv_machine_inp(0x61);
    // 1500 presses and releases of two bytes each make 6000 bytes, of which 4096 are kept: 1024
    // whole press and release pairs.
    EXPECT_EQ(g_codes.size(), 4096u);
    EXPECT_EQ(g_codes.back(), 0xC8);  // whole keys only
}

// A host that gives one key each time the program waits for input.
class TypingHost final : public emulated::MachineObserver {
public:
    void onRetrace(EmulatedPc&) override {}
    void onWake(EmulatedPc&) override {}
    void beforeModeSet(EmulatedPc&) override {}
    void afterModeSet(EmulatedPc&) override {}
    void beforeProgramEnd(EmulatedPc&, int) override {}
    // Press and release are queued together, and the test expects this one call to be enough for
    // the read. The count limits how often true is returned: from the tenth call on it is false.
    bool waitForInput(EmulatedPc& pc) override {
        ++waits;
        pc.keyEvent({0x1E, true});
        pc.keyEvent({0x1E, false});
        return waits < 10;
    }
    void machineReleased(EmulatedPc&) override {}
    int waits = 0;
};

TEST(HardwareInterrupts, AKeyReadThatWaitsGetsTheKeysThroughTheProgramsHandler) {
    reset();
    Machine m = startManualMachine();
    TypingHost host;
    m.pc->setObserver(&host);
    g_old = qv_machine_get_vector(0x09);
    qv_machine_set_vector(0x09, &readScanCodeAndChain);
    QV_REGS r{};
    r.x.eax = 0x1000;
    qv_machine_int86(0x16, &r);
    // The host is a local object and the machine outlives the test, so it must be detached before
    // the function ends.
    m.pc->setObserver(nullptr);
    // 61h is a small a, as Shift is not down.
    EXPECT_EQ(r.x.eax & 0xFFFF, 0x1E61u);
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(g_codes, (std::vector<uint8_t>{0x1E, 0x9E}));
}

TEST(HardwareInterrupts, TheMaskedTimerAndKeyboardWaitForTheirMaskBits) {
    reset();
    startManualMachine();
    qv_machine_set_vector(0x08, &countTick);
    qv_machine_set_vector(0x09, &readScanCode);
    // Bit 0 masks the timer and bit 1 the keyboard. The 200 ms that follow would otherwise bring
    // three ticks.
    qv_machine_outp(0x21, 0x03);
    qv_machine_key_event(0x1E, 1);
    qv_machine_delay(200);
    EXPECT_EQ(g_ticks, 0);
    EXPECT_TRUE(g_codes.empty());
    qv_machine_outp(0x21, 0x00);
    // 60 ms is a little more than one period of 55 ms, so about one new tick arrives; catching up
    // on the masked time would give more.
    qv_machine_delay(60);
    EXPECT_EQ(g_codes, std::vector<uint8_t>{0x1E});  // the key waited; the ticks were lost
    EXPECT_NEAR(g_ticks, 1, 1);
}

TEST(HardwareInterrupts, SettingNullRestoresTheBiosHandlers) {
    startManualMachine();
    const QV_INTERRUPT_HANDLER bios = qv_machine_get_vector(0x08);
    ASSERT_NE(bios, nullptr);
    qv_machine_set_vector(0x08, &countTick);
    EXPECT_EQ(qv_machine_get_vector(0x08), &countTick);
    qv_machine_set_vector(0x08, nullptr);
    EXPECT_EQ(qv_machine_get_vector(0x08), bios);
    // Vectors run from 0 to 255; a number outside that range gives null instead of reading past
    // the table.
    EXPECT_EQ(qv_machine_get_vector(-1), nullptr);
    EXPECT_EQ(qv_machine_get_vector(256), nullptr);
}

TEST(HardwareInterrupts, TimerCounterReadsBackThroughTheLatch) {
    Machine m = startManualMachine();
    setTimerDivisor(1000);
    // The integer division gives 838 ns per cycle, so the step is 209600 ns, or 250 cycles. The
    // counter runs down from 1000 and should stand near 750.
    m.time->advance(1000000000ull / 1193182 * 250 + 100);  // about 250 input cycles
    qv_machine_outp(0x43, 0x00);                           // latch channel 0
    // The latched value comes out low byte first, in the order in which the divisor was written,
    // so the two reads must stay separate statements.
    const unsigned low = qv_machine_inp(0x40);
    const unsigned high = qv_machine_inp(0x40);
    const unsigned count = high << 8 | low;
    EXPECT_NEAR(count, 750, 2);
}

}  // namespace
}  // namespace quorvan
