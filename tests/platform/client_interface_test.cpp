// The DOS program's way in: qv_machine_int86 for 10h, 16h and 33h, ports
// and linear memory, and what happens with what the machine lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "frame/runtime.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan/dos.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

// Fields outside these four, such as ES, EDI and the flags, start at zero, so a test sets them
// after this call.
QV_REGS regs(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
    QV_REGS r{};
    r.x.eax = eax;
    r.x.ebx = ebx;
    r.x.ecx = ecx;
    r.x.edx = edx;
    return r;
}

// Counts line ends, which equals the number of warnings because each warning ends in one newline.
size_t lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(ClientInterface, UnsupportedVectorsLeaveTheRegistersAndWarnOnce) {
    testing::startMachine();
    ::testing::internal::CaptureStderr();
    // 21h comes three times, so these seven calls must give five warnings.
    for (int vector : {0x21, 0x21, 0x13, 0x2F, 0x00, 0xFF, 0x21}) {
        // Every register passed is non-zero, as are the carry and flags below, so a handler that
        // cleared any of them would fail the comparison.
        QV_REGS r = regs(0x4C00, 1, 2, 3);
        r.x.cflag = 7;
        r.x.flags = 0x55;
        QV_REGS before = r;
        EXPECT_EQ(qv_machine_int86(vector, &r), 0) << vector;
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << vector;
    }
    // Numbers outside 00h-FFh are refused too, but without a warning: the count of five below
    // includes this loop.
    for (int vector : {-1, 0x100, 0x7FFFFFFF}) {
        QV_REGS r = regs(1);
        QV_REGS before = r;
        EXPECT_EQ(qv_machine_int86(vector, &r), 0);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);
    }
    // 10h is a vector the machine has, so the 0 here comes from the null registers.
    EXPECT_EQ(qv_machine_int86(0x10, nullptr), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 5u) << err;  // 21h, 13h, 2Fh, 00h, FFh
    EXPECT_NE(err.find("QUORVAN: interrupt 2Fh is not emulated; the registers are left unchanged.\n"),
              std::string::npos);
}

TEST(ClientInterface, UnsupportedPortsReadFFhAndWarnOnce) {
    emulated::EmulatedPc& pc = testing::startMachine();
    ::testing::internal::CaptureStderr();
    // Reads and writes of a port share one warning: these three accesses to 278h add a single
    // line.
    EXPECT_EQ(qv_machine_inp(0x278), 0xFF);
    qv_machine_outp(0x278, 0x02);
    EXPECT_EQ(qv_machine_inp(0x278), 0xFF);
    qv_machine_outp(0x64, 0xFF);
    EXPECT_EQ(qv_machine_inp(0x0000), 0xFF);
    EXPECT_EQ(qv_machine_inp(0xFFFF), 0xFF);
    // The ports the machine has say nothing.
    qv_machine_outp(0x3C8, 5);
    // After index 5 through 3C8h, three writes to 3C9h fill one DAC entry in the order red, green,
    // blue.
    qv_machine_outp(0x3C9, 10);
    qv_machine_outp(0x3C9, 20);
    qv_machine_outp(0x3C9, 30);
    qv_machine_inp(0x3DA);
    qv_machine_outp(0x3D4, 0x18);
    EXPECT_EQ(qv_machine_inp(0x3D4), 0x18);
    // Nor do the library's own accesses.
    SETRGBREG(1, 2, 3, 4, 0);
    GETPALETTE();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(lines(err), 4u) << err;  // 278h, 64h, 0h, FFFFh
    EXPECT_NE(err.find("QUORVAN: port 278h is not emulated; reads give FFh and writes are ignored.\n"),
              std::string::npos);
    uint8_t rgb[3];
    qv_machine_dac_entry(5, rgb);
    EXPECT_EQ(rgb[0], 10);
    EXPECT_EQ(rgb[2], 30);
    EXPECT_EQ(pc.crtc().reg(0x18), qv_machine_crtc_register(0x18));
}

TEST(ClientInterface, LinearMemoryOnlyWhereAllOfItIsBacked) {
    emulated::EmulatedPc& pc = testing::startMachine();
    uint8_t* conventional = pc.memory().conventional.data();
    // The largest range that fits: 100000h bytes from 0 end exactly at FFFFFh.
    EXPECT_EQ(qv_machine_linear(0, 0x100000), conventional);
    EXPECT_EQ(qv_machine_linear(0xB8000, 4000), conventional + 0xB8000);
    EXPECT_EQ(qv_machine_linear(0xFFFFF, 1), conventional + 0xFFFFF);
    // One byte more than the line above reaches 100000h, and a partly backed range gives null, not
    // a shortened one.
    EXPECT_EQ(qv_machine_linear(0xFFFFF, 2), nullptr);
    EXPECT_EQ(qv_machine_linear(0x100000, 1), nullptr);
    EXPECT_EQ(qv_machine_linear(0, 0), nullptr);
    // Start plus length does not fit in 32 bits here, and the range must still be refused.
    EXPECT_EQ(qv_machine_linear(0xFFFFFFFF, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(qv_machine_linear(0xE0000000, 16), nullptr);  // physical, not mapped
    // Client memory behind a selector is linear memory too.
    uint8_t buffer[64];
    uint16_t selector = qv_machine_client_selector(buffer, sizeof buffer);
    uint32_t base = 0;
    qv_machine_selector_info(selector, &base, nullptr);
    EXPECT_EQ(qv_machine_linear(base, 64), buffer);
    // The same length from one byte further on would end one past the buffer.
    EXPECT_EQ(qv_machine_linear(base + 1, 64), nullptr);
}

TEST(ClientInterface, VideoBiosWithARealModeBuffer) {
    testing::startMachine();
    // DPMI 0100h allocates DOS memory: BX = 10h paragraphs is 256 bytes, the size of a VBE mode
    // information block, and AX returns the real-mode segment.
    QV_REGS r = regs(0x0100, 0x10);
    ASSERT_EQ(qv_machine_int86(0x31, &r), 1);
    uint16_t segment = r.w.ax;
    r = regs(0x4F01, 0, 0x105);
    // ES has to be set after regs(), which replaces the whole structure.
    r.x.es = segment;
    r.x.edi = 0;
    ASSERT_EQ(qv_machine_int86(0x10, &r), 1);
    EXPECT_EQ(r.w.ax, 0x004F);
    EXPECT_EQ(r.x.cflag, 0u);
    ModeInfoBlock info;
    std::memcpy(&info, qv_machine_linear(uint32_t{segment} << 4, sizeof info), sizeof info);
    EXPECT_EQ(info.xResolution, 1024);
    EXPECT_EQ(info.physBasePtr, 0xE0000000u);
    // Mode 13h through AH=00h; AH=0Fh reads it back.
    r = regs(0x0013);
    qv_machine_int86(0x10, &r);
    r = regs(0x0F00);
    qv_machine_int86(0x10, &r);
    EXPECT_EQ(r.h.al, 0x13);
}

TEST(ClientInterface, KeysAndMouseFromTheHost) {
    testing::startMachine();
    // Left Shift is held around the A key, so the one key stored is 1E41h, scan code 1Eh with a
    // capital A. Shift itself stores nothing.
    qv_machine_key_event(0x2A, 1);
    qv_machine_key_event(0x1E, 1);
    qv_machine_key_event(0x1E, 0);
    qv_machine_key_event(0x2A, 0);
    // Bit 8 marks an extended key, here cursor up. The enhanced read further down returns it as
    // 48E0h, with E0h in AL.
    qv_machine_key_event(0x148, 1);
    // AH = 01h only looks: the zero flag (40h) is clear because a key waits, and the AH = 00h read
    // after it gets the same key.
    QV_REGS r = regs(0x0100);
    qv_machine_int86(0x16, &r);
    EXPECT_EQ(r.w.ax, 0x1E41);
    EXPECT_EQ(r.x.flags & 0x40, 0u);
    r = regs(0x0000);
    qv_machine_int86(0x16, &r);
    EXPECT_EQ(r.w.ax, 0x1E41);
    r = regs(0x1000);
    qv_machine_int86(0x16, &r);
    EXPECT_EQ(r.w.ax, 0x48E0);
    r = regs(0x1100);
    qv_machine_int86(0x16, &r);
    EXPECT_EQ(r.x.flags & 0x40, 0x40u);
    EXPECT_EQ(r.w.ax, 0);

    r = regs(0x0013);
    qv_machine_int86(0x10, &r);
    // In mode 13h the driver counts 640 columns across 320 pixels, so x = 160 is reported as 320
    // while y stays 100.
    qv_machine_mouse_event(160, 100, 2);
    r = regs(0x0003);
    qv_machine_int86(0x33, &r);
    EXPECT_EQ(r.w.bx, 2);
    EXPECT_EQ(r.w.cx, 320);
    EXPECT_EQ(r.w.dx, 100);
    qv_machine_mouse_event(0, 0, 0xFF);  // bits above the middle button are dropped
    // The registers are reused, so this relies on AX still being 3 after the previous call.
    qv_machine_int86(0x33, &r);
    EXPECT_EQ(r.w.bx, 7);
}

TEST(ClientInterface, HeadlessAReadOfAnEmptyBufferReturnsAtOnce) {
    // On the host's own machine, as a program gets it: no window, so the
    // host says no key can come.
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    config.echo_console = 0;
    ASSERT_EQ(qv_machine_restart(&config), 1);
    // The upper half of EAX is filled to show that an empty read changes AX at most, never the
    // bits above it.
    QV_REGS r = regs(0x12340000);
    ASSERT_EQ(qv_machine_int86(0x16, &r), 1);
    EXPECT_EQ(r.x.eax, 0x12340000u);
    r = regs(0x1000);
    qv_machine_int86(0x16, &r);
    EXPECT_EQ(r.w.ax, 0);
}

TEST(ClientInterface, CtrlBreakFromTheKeyboardEndsTheProgramAtTheNextOutput) {
    // Either extended code counts as Break while the right Ctrl key (11Dh) is down.
    for (uint16_t breakKey : {uint16_t{0x146}, uint16_t{0x145}}) {
        emulated::EmulatedPc& pc = testing::startMachine();
        qv_machine_key_event(0x11D, 1);
        qv_machine_key_event(breakKey, 1);
        qv_machine_key_event(0x11D, 0);
        // Stays -1 if the write returns normally, so a missed break fails the check for 255.
        int exitCode = -1;
        try {
            runtime::write("x");
        } catch (const testing::ProgramEnded& end) {
            exitCode = end.exitCode;
        }
        EXPECT_EQ(exitCode, 255);
        EXPECT_EQ(testing::consoleText(pc), "x^C\r\n");  // the library's Ctrl-Break path
    }
}

TEST(ClientInterface, DosHeaderCallsReachTheMachine) {
    testing::startMachine();
    union REGS in{}, out{};
    in.x.eax = 0x4F03;
    int386(0x10, &in, &out);
    EXPECT_EQ(out.w.ax, 0x004F);
    EXPECT_EQ(in.w.ax, 0x4F03);  // `in` is left as it was
    // An unsupported vector gives `out` the input registers.
    in.x.eax = 0x4C00;
    ::testing::internal::CaptureStderr();
    // int386 returns AX as it stands in `out`, here the unchanged input.
    EXPECT_EQ(int386(0x21, &in, &out), 0x4C00);
    ::testing::internal::GetCapturedStderr();
    // int386x carries ES; outpw writes index and data.
    union REGS r{};
    struct SREGS s{};
    r.x.eax = 0x0100;
    r.x.ebx = 0x10;
    int386(0x31, &r, &r);
    s.es = r.w.ax;
    r.x.eax = 0x4F00;
    r.x.edi = 0;
    int386x(0x10, &r, &r, &s);
    EXPECT_EQ(std::memcmp(qv_machine_linear(uint32_t{s.es} << 4, 4), "VESA", 4), 0);
    // The low byte 18h goes to 3D4h as the index and the high byte 55h to 3D5h as the data; inpw
    // reads both back the same way.
    outpw(0x3D4, 0x5518);
    EXPECT_EQ(qv_machine_crtc_register(0x18), 0x55);
    EXPECT_EQ(inpw(0x3D4), 0x5518u);
    // outp returns the byte written, so 1FFh comes back as FFh.
    EXPECT_EQ(outp(0x3C8, 0x1FF), 0xFFu);
}

}  // namespace
}  // namespace quorvan
