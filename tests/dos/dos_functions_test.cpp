// Interrupt 21h as DOS-extender programs call it: text through 02h, 06h,
// 09h and 40h on the emulated text screen and, copied, on standard output;
// keyboard input; the version; vectors through 25h and 35h; 4Ch's exit code.
#include <string>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/movedata.h"

namespace quorvan::dostest {
namespace {

// Console echo on, as a program run from a terminal has it.
class DosFunctions : public ::testing::Test {
protected:
    // Tests that loop over cases also call this directly to get a fresh machine for each case.
    // There a failed ASSERT only leaves this method, not the calling test.
    void SetUp() override {
        QV_MACHINE_CONFIG config;
        qv_machine_default_config(&config);
        config.echo_console = 1;
        ASSERT_TRUE(qv_machine_restart(&config));
    }
};

// Function AH with text in the transfer buffer at DS:EDX (_dos_ds, __tb).
union REGS withText(uint8_t function, const std::string& text) {
    // Only the characters are copied, with no terminating zero: 09h depends on a $ in the text and
    // 40h on the count in ECX. The caller still has to load DS with _dos_ds, as union REGS has no
    // segment registers.
    dosmemput(text.data(), text.size(), __tb);
    union REGS r = {};
    r.h.ah = function;
    r.x.edx = static_cast<unsigned>(__tb);
    return r;
}

TEST_F(DosFunctions, TextReachesTheScreenAndStandardOutput) {
    struct Case {
        const char* name;
        void (*write)();
        std::string screen;
    };
    const Case cases[] = {
        {"09h up to $", [] {
             // The text goes on after the $, so a function that ran past it would show up both on
             // the screen and in the captured output.
             union REGS r = withText(0x09, "Hello, DOS$ not this");
             struct SREGS s = {};
             s.ds = _dos_ds;
             intdosx(&r, &r, &s);
         }, "Hello, DOS"},
        {"40h to handle 1", [] {
             union REGS r = withText(0x40, "to stdout");
             r.x.ebx = 1;
             r.x.ecx = 9;
             struct SREGS s = {};
             s.ds = _dos_ds;
             intdosx(&r, &r, &s);
             // On success AX holds the number of bytes written, here all 9 of "to stdout", and the
             // carry flag is clear.
             EXPECT_EQ(r.x.ax, 9);
             EXPECT_EQ(r.x.cflag & 1, 0u);
         }, "to stdout"},
        {"40h to handle 2", [] {
             // Handle 2 is expected on the captured standard output too, not on the host's
             // standard error.
             union REGS r = withText(0x40, "errors");
             r.x.ebx = 2;
             r.x.ecx = 6;
             struct SREGS s = {};
             s.ds = _dos_ds;
             intdosx(&r, &r, &s);
         }, "errors"},
        {"02h and 06h", [] {
             union REGS r = {};
             for (char c : std::string("ok")) {
                 // AH is loaded anew for each character because r also receives the registers that
                 // the call returns.
                 r.h.ah = 0x02;
                 r.h.dl = static_cast<unsigned char>(c);
                 intdos(&r, &r);
             }
             r.h.ah = 0x06;
             r.h.dl = '!';
             intdos(&r, &r);
         }, "ok!"},
        {"int 10h teletype", [] {
             union REGS r = {};
             for (char c : std::string("bios")) {
                 r.h.ah = 0x0E;
                 r.h.al = static_cast<unsigned char>(c);
                 int86(0x10, &r, &r);
             }
         }, "bios"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty screen with the cursor at the top left, since its text is
        // looked for from column 0 of row 0.
        SetUp();
        ::testing::internal::CaptureStdout();
        c.write();
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.screen);
        // One cell more than the text is read and must be blank. For "Hello, DOS" that is 11
        // cells, so a printed $ would be caught in the last one.
        EXPECT_EQ(row(0, static_cast<int>(c.screen.size()) + 1), c.screen + " ");
    }
}

TEST_F(DosFunctions, WritesToOtherHandlesFailWithInvalidHandle) {
    union REGS r = withText(0x40, "x");
    r.x.ebx = 5;
    r.x.ecx = 1;
    struct SREGS s = {};
    s.ds = _dos_ds;
    intdosx(&r, &r, &s);
    // DOS reports failure through the carry flag, with the error code in AX; 6 is "invalid
    // handle".
    EXPECT_EQ(r.x.cflag & 1, 1u);
    EXPECT_EQ(r.x.ax, 6);
}

TEST_F(DosFunctions, KeyboardInput) {
    struct Case {
        const char* name;
        uint8_t function;
        uint16_t key;  // pushed into the BIOS buffer; 0: none
        uint8_t al;
        std::string echoed;
    };
    // A key is the scan code in the high byte and the character in the low one: 1E61h is scan code
    // 1Eh with 61h, 'a'. For 0Bh, AL is a status, FFh or 00h, and not a character.
    const Case cases[] = {
        {"01h echoes", 0x01, 0x1E61, 'a', "a"},
        {"07h does not", 0x07, 0x1E61, 'a', ""},
        {"08h does not", 0x08, 0x3062, 'b', ""},
        {"06h FFh with a key", 0x06, 0x1F73, 's', ""},
        {"06h FFh without", 0x06, 0, 0, ""},
        {"0Bh with a key", 0x0B, 0x1E61, 0xFF, ""},
        {"0Bh without", 0x0B, 0, 0x00, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.key) qv_machine_push_key(c.key);
        union REGS r = {};
        r.h.ah = c.function;
        // FFh in DL makes 06h read a key instead of printing DL. The other functions here take no
        // input from DL, so it is set for all cases.
        r.h.dl = 0xFF;
        ::testing::internal::CaptureStdout();
        intdos(&r, &r);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.echoed);
        EXPECT_EQ(r.h.al, c.al);
        if (c.function == 0x06) {
            // 40h is the zero flag. 06h sets it when no key waits, which tells an empty buffer
            // from a key whose character is 0.
            EXPECT_EQ((r.x.flags & 0x40) != 0, c.key == 0);
        }
    }
}

TEST_F(DosFunctions, ExtendedKeysGiveZeroThenTheScanCode) {
    qv_machine_push_key(0x3B00);  // F1
    union REGS r = {};
    r.h.ah = 0x07;
    intdos(&r, &r);
    // The key has no character, so the first call gives 0 and keeps the scan code for the next
    // one. One pushed key thus serves two calls.
    EXPECT_EQ(r.h.al, 0);
    r.h.ah = 0x07;
    intdos(&r, &r);
    EXPECT_EQ(r.h.al, 0x3B);
}

TEST_F(DosFunctions, FunctionCFlushesTheBufferFirst) {
    qv_machine_push_key(0x1E61);
    qv_machine_push_key(0x3062);
    union REGS r = {};
    r.h.ah = 0x0C;
    // 0Ch empties the buffer and then runs the function named in AL. 0Bh only asks whether a key
    // waits and takes none, so an empty buffer afterwards is the work of the flush alone.
    r.h.al = 0x0B;
    intdos(&r, &r);
    EXPECT_TRUE(qv_machine_keyboard_empty());
}

TEST_F(DosFunctions, VersionDateAndTime) {
    union REGS r = {};
    r.h.ah = 0x30;
    intdos(&r, &r);
    // AL is the major version and AH the minor one: 5.0.
    EXPECT_EQ(r.h.al, 5);
    EXPECT_EQ(r.h.ah, 0);
    r.h.ah = 0x2A;
    intdos(&r, &r);
    // 2Ah gives the year in CX, the month in DH and the weekday in AL, counted from 0 for Sunday.
    // The values depend on the day of the run, so only their ranges are tested.
    EXPECT_GE(r.x.cx, 2024);
    EXPECT_GE(r.h.dh, 1);
    EXPECT_LE(r.h.dh, 12);
    EXPECT_LE(r.h.al, 6);
    r.h.ah = 0x2C;
    intdos(&r, &r);
    // 2Ch gives hours in CH, minutes in CL, seconds in DH and hundredths in DL.
    EXPECT_LE(r.h.ch, 23);
    EXPECT_LE(r.h.cl, 59);
    EXPECT_LE(r.h.dh, 59);
    EXPECT_LE(r.h.dl, 99);
}

void handler() {}

TEST_F(DosFunctions, VectorsThroughFunctions25hAnd35h) {
    union REGS r = {};
    struct SREGS s = {};
    r.h.ah = 0x35;
    r.h.al = 0x08;
    intdosx(&r, &r, &s);
    // EBX is 32 bits wide and a host pointer may be wider. The test therefore never compares it
    // with a handler's address; it only compares two such values and hands them back to 25h.
    const unsigned bios = r.x.ebx;
    EXPECT_NE(bios, 0u);
    _dos_setvect(0x08, handler);
    r.h.ah = 0x35;
    r.h.al = 0x08;
    intdosx(&r, &r, &s);
    const unsigned mine = r.x.ebx;
    EXPECT_NE(mine, bios);
    // Back to the BIOS's handler through 25h with what 35h gave.
    r.h.ah = 0x25;
    r.h.al = 0x08;
    r.x.edx = bios;
    intdosx(&r, &r, &s);
    EXPECT_NE(_dos_getvect(0x08), handler);
    r.h.ah = 0x25;
    r.h.al = 0x08;
    r.x.edx = mine;
    intdosx(&r, &r, &s);
    EXPECT_EQ(_dos_getvect(0x08), handler);
    // The fixture has no TearDown, so the test takes its own handler out.
    _dos_setvect(0x08, nullptr);
}

// A plain TEST without the fixture: the machine is restarted inside the child process that
// EXPECT_EXIT runs. The abort after the call matters: should 4Ch return, the child would die by a
// signal and not pass as a normal exit.
TEST(DosFunctionsDeath, Function4ChEndsTheProgramWithItsCode) {
    // 255 is the largest code that fits in AL.
    for (int code : {0, 1, 3, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EXIT(
            {
                QV_MACHINE_CONFIG config;
                qv_machine_default_config(&config);
                config.echo_console = 0;
                qv_machine_restart(&config);
                union REGS r = {};
                r.h.ah = 0x4C;
                r.h.al = static_cast<unsigned char>(code);
                intdos(&r, &r);
                std::abort();
            },
            ::testing::ExitedWithCode(code), "");
    }
}

}  // namespace
}  // namespace quorvan::dostest
