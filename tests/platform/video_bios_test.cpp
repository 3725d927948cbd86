// The emulated video BIOS as a real-mode client sees it: controller and mode
// information, scan-line length, display start and the DAC functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/retrace_clock.h"
#include "platform/emulated/vbe_mode_table.h"
#include "platform/firmware_blocks.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using testing::FirmwareClient;
using testing::quietConfig;
using testing::vbeConfig;

// Drives INT 10h calls into emulated machines and compares what comes back with values worked out
// by hand or from the mode table. A call loads AX to DX in that order, and its results are read
// from three places: the returned registers, the client's real-mode buffer, and the emulator's own
// display, DAC and clock objects. AX = 004Fh means supported and successful; a non-zero AH tells
// why a call failed. Tests of scan lines, display start and palette set mode 4101h first, because
// scan-line and display-start calls are refused in a text mode. Each test builds its own machines,
// so no mode or DAC state passes between tests.
constexpr uint16_t kOk = 0x004F;

// The register fields are wider than the 16 bits these functions answer in; the cast drops the
// upper half before a comparison.
uint16_t bx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.ebx); }
uint16_t cx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.ecx); }
uint16_t dx(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.edx); }

TEST(Bios, ControllerInformation) {
    for (uint16_t version : {0x0102, 0x0200, 0x0300}) {
        FirmwareClient client(vbeConfig(version));
        // The fill marks bytes the BIOS leaves alone. It has to come before the signature, which
        // it would otherwise overwrite.
        std::memset(client.buffer(), 0xEE, 512);
        std::memcpy(client.buffer(), "VBE2", 4);
        RealModeCallRegs r = client.call(0x4F00);
        EXPECT_EQ(r.eax & 0xFFFF, kOk);
        VbeInfoBlock info;
        std::memcpy(&info, client.buffer(), sizeof info);
        // EXPECT_EQ binds its arguments by reference, so these fields are first copied into
        // ordinary aligned variables.
        uint16_t infoVersion = info.vbeVersion;
        uint16_t totalMemory = info.totalMemory;
        uint32_t vendorName = info.oemVendorNamePtr;
        EXPECT_EQ(std::memcmp(info.vbeSignature, "VESA", 4), 0);
        EXPECT_EQ(infoVersion, version);
        EXPECT_EQ(info.capabilities[0], 0x01) << "the DAC can be switched to 8 bits";
        EXPECT_EQ(totalMemory, 128);  // 8 MB in 64 KB blocks
        EXPECT_STREQ(reinterpret_cast<const char*>(client.realMode(info.oemStringPtr)),
                     "QUORVAN emulated VBE adapter");
        // The list is little-endian words ended by FFFFh, the loop's one way out: bytes 01 01 give
        // mode 101h, FF FF stop it.
        const uint8_t* list = client.realMode(info.videoModePtr);
        std::vector<uint16_t> modes;
        for (int i = 0;; ++i) {
            uint16_t m = static_cast<uint16_t>(list[2 * i] | (list[2 * i + 1] << 8));
            if (m == 0xFFFF) break;
            modes.push_back(m);
        }
        std::vector<uint16_t> table;
        for (const emulated::VbeModeSpec& mode : emulated::kVbeModes) table.push_back(mode.number);
        EXPECT_EQ(modes, table) << "the list names the mode table's modes, in its order";
        // VBE 1.2 firmware knows no "VBE2" request and writes 256 bytes.
        EXPECT_EQ(client.buffer()[256], version >= 0x0200 ? 0x00 : 0xEE);
        if (version >= 0x0200) {
            EXPECT_STREQ(reinterpret_cast<const char*>(client.realMode(vendorName)), "QUORVAN");
        } else {
            // The buffer held EEh in these bytes, so a zero pointer was written by the BIOS and is
            // not a leftover.
            EXPECT_EQ(vendorName, 0u);
        }
    }
    // Without the request only 256 bytes are written.
    FirmwareClient client;
    // A fresh fill with no signature in it: byte 256 is the first one past the short block and has
    // to keep its EEh.
    std::memset(client.buffer(), 0xEE, 512);
    client.call(0x4F00);
    EXPECT_EQ(client.buffer()[256], 0xEE);
}

TEST(Bios, ModeInformationOfEveryMode) {
    for (uint16_t version : {0x0102, 0x0200, 0x0300}) {
        FirmwareClient client(vbeConfig(version));
        for (const emulated::VbeModeSpec& c : emulated::kVbeModes) {
            if (c.bitsPerPixel != 8) continue;  // planar 102h: vbe_planar_mode_test.cpp
            SCOPED_TRACE(::testing::Message() << std::hex << c.number << " VBE " << version);
            FirmwareClient::AlignedModeInfo info = client.modeInfo(c.number);
            // Supported, extended information, colour and graphics give 1Bh for VBE 1.2; the
            // linear frame buffer bit makes it 9Bh from 2.0 on, and triple buffering 49Bh from 3.0
            // on. Bit 2, text output by the BIOS, stays clear.
            uint16_t attributes = 0x0001 | 0x0002 | 0x0008 | 0x0010 | (version >= 0x0200 ? 0x0080 : 0) |
                                  (version >= 0x0300 ? 0x0400 : 0);
            EXPECT_EQ(info.modeAttributes, attributes);
            EXPECT_EQ(info.xResolution, c.width);
            EXPECT_EQ(info.yResolution, c.height);
            // At one byte a pixel the line is as long as the screen is wide, without padding.
            EXPECT_EQ(info.bytesPerScanLine, c.width);
            EXPECT_EQ(info.bitsPerPixel, 8);
            EXPECT_EQ(info.memoryModel, 4);
            EXPECT_EQ(info.numberOfPlanes, 1);
            EXPECT_EQ(info.xCharSize, 8);
            EXPECT_EQ(info.yCharSize, c.charHeight);
            // One 64 KB window A at A000h, readable and writable, moved in
            // 64 KB steps by the function at WinFuncPtr.
            EXPECT_EQ(info.winAAttributes, 0x07);
            EXPECT_EQ(info.winBAttributes, 0x00);
            EXPECT_EQ(info.winGranularity, 64);
            EXPECT_EQ(info.winSize, 64);
            EXPECT_EQ(info.winASegment, 0xA000);
            EXPECT_EQ(info.winBSegment, 0);
            const uint8_t* function = client.realMode(info.winFuncPtr);
            const uint8_t stub[] = {0xB8, 0x05, 0x4F, 0xCD, 0x10, 0xCB};  // MOV AX,4F05h; INT 10h; RETF
            EXPECT_EQ(std::memcmp(function, stub, sizeof stub), 0);
            // The high half of a real-mode far pointer is its segment, so the stub lies in the
            // video ROM's segment.
            EXPECT_EQ(info.winFuncPtr >> 16, 0xC000u);
            // The field holds the number of whole pages less one and is a byte wide. For 640x480,
            // 8388608 / 307200 gives 27 pages, so 26 is reported; anything above 255 is capped.
            uint32_t pages = (8u << 20) / (uint32_t(c.width) * c.height);
            EXPECT_EQ(info.numberOfImagePages, std::min<uint32_t>(pages - 1, 255));
            EXPECT_EQ(info.physBasePtr, version >= 0x0200 ? 0xE0000000u : 0u);
            // These fields belong to VBE 3.0; older versions have to leave them zero rather than
            // repeat the banked values.
            EXPECT_EQ(info.linBytesPerScanLine, version >= 0x0300 ? c.width : 0);
            EXPECT_EQ(info.linNumberOfImagePages, version >= 0x0300 ? info.numberOfImagePages : 0);
            EXPECT_EQ(info.bnkNumberOfImagePages, version >= 0x0300 ? info.numberOfImagePages : 0);
        }
    }
}

TEST(Bios, ScanLineLengthRoundsUpToEightBytesAndModeInformationFollows) {
    // The reference: a widely used emulated adapter with 2 MB answers CX 1001
    // in mode 101h with BX = CX = 1008 and DX = 2080.
    FirmwareClient client(vbeConfig(0x0200, 2));
    client.call(0x4F02, 0x4101);
    // Subfunction 00h takes the length in pixels and 02h in bytes, which is the same number at 8
    // bits a pixel.
    struct Case {
        uint8_t sub;
        uint16_t request;
        uint16_t bytes, lines;
    };
    // Lines are the whole lines that fit in 2097152 bytes: 1009 rounds up to 1016, and 2097152 /
    // 1016 gives 2064. Requests below the screen's width, 100 and 0, are raised to 640. The cases
    // run on one machine in this order, so 100 after 1016 also shows that a length can shrink
    // again.
    const Case cases[] = {
        {0x00, 1001, 1008, 2080}, {0x00, 1008, 1008, 2080}, {0x02, 1009, 1016, 2064},
        {0x00, 100, 640, 3276},   {0x00, 0, 640, 3276},     {0x02, 4368, 4368, 480},
    };
    for (const Case& c : cases) {
        RealModeCallRegs r = client.call(0x4F06, c.sub, c.request);
        EXPECT_EQ(r.eax & 0xFFFF, kOk) << c.request;
        EXPECT_EQ(bx(r), c.bytes) << c.request;
        EXPECT_EQ(cx(r), c.bytes) << c.request;
        EXPECT_EQ(dx(r), c.lines) << c.request;
        // Subfunction 01h only reads, so it proves that the rounded length was stored and not
        // merely returned.
        RealModeCallRegs get = client.call(0x4F06, 0x01);
        EXPECT_EQ(bx(get), c.bytes);
        EXPECT_EQ(dx(get), c.lines);
        EXPECT_EQ(client.modeInfo(0x101).bytesPerScanLine, c.bytes) << "what was really set";
        EXPECT_EQ(client.modeInfo(0x103).bytesPerScanLine, 800) << "other modes keep their own";
    }
    // The maximum: what 2 MB holds for 480 lines, in steps of 8 bytes.
    RealModeCallRegs max = client.call(0x4F06, 0x03);
    // 2097152 / 480 is 4369 and a fraction; rounded down to a multiple of 8 that is 4368.
    EXPECT_EQ(bx(max), 4368);
    EXPECT_EQ(cx(max), 4368);
    // One step more is refused and changes nothing.
    EXPECT_EQ(client.call(0x4F06, 0x02, 4369).eax & 0xFFFF, 0x024Fu);
    // 4369 would round up to 4376, and 480 such lines need 2100480 bytes, more than the adapter
    // has. The refused call leaves the earlier length in force.
    EXPECT_EQ(bx(client.call(0x4F06, 0x01)), 4368);
    // A new mode starts with its own length.
    client.call(0x4F02, 0x4101);
    EXPECT_EQ(bx(client.call(0x4F06, 0x01)), 640);
}

TEST(Bios, DisplayStartRoundTripAndTheLastPage) {
    FirmwareClient client;
    client.call(0x4F02, 0x4101);
    client.call(0x4F07, 0x00, 17, 33);
    RealModeCallRegs r = client.call(0x4F07, 0x01);
    EXPECT_EQ(bx(r) >> 8, 0u);
    EXPECT_EQ(cx(r), 17u);
    EXPECT_EQ(dx(r), 33u);
    // The start of the last whole page, and one pixel further.
    uint32_t lastLine = (8u << 20) / 640 - 480;
    // With 8 MB and 640 bytes a line there are 13107 whole lines, so lastLine is 12627 and 128
    // bytes remain. A page may therefore start as far right as pixel 128 of that line; at 129 its
    // last byte would fall outside memory.
    uint32_t spare = (8u << 20) - (lastLine + 480) * 640;
    EXPECT_EQ(client.call(0x4F07, 0x00, spare, lastLine).eax & 0xFFFF, kOk);
    EXPECT_EQ(client.call(0x4F07, 0x00, spare + 1, lastLine).eax & 0xFFFF, 0x014Fu);
    // The refused start must not have replaced the accepted one.
    r = client.call(0x4F07, 0x01);
    EXPECT_EQ(cx(r), spare);
    EXPECT_EQ(dx(r), lastLine);
}

TEST(Bios, DisplayStartDuringRetraceWaitsForTheEmulatedRetrace) {
    // Time stands still unless something moves it, so a retrace counted below comes from the call
    // itself and not from the test's running time.
    auto time = std::make_unique<emulated::ManualTimeSource>();
    emulated::EmulatedPc pc(vbeConfig(0x0300), std::move(time));
    RealModeCallRegs r{};
    r.eax = 0x4F02;
    r.ebx = 0x4101;
    pc.videoInterrupt(r);
    struct Case {
        uint8_t sub;
        uint32_t ecx, edx;
        bool waits;
        uint32_t startX, startY;
    };
    const Case cases[] = {{0x00, 3, 5, false, 3, 5}, {0x80, 7, 9, true, 7, 9}, {0x82, 640 * 20 + 4, 0, true, 4, 20}};
    for (const Case& c : cases) {
        uint64_t before = pc.clock().retraceCount();
        // The call answers in the same structure, so it is cleared before the next request is
        // filled in.
        r = {};
        r.eax = 0x4F07;
        r.ebx = c.sub;
        r.ecx = c.ecx;
        r.edx = c.edx;
        pc.videoInterrupt(r);
        EXPECT_EQ(r.eax & 0xFFFF, kOk);
        EXPECT_EQ(pc.clock().retraceCount(), before + (c.waits ? 1 : 0)) << int(c.sub);
        EXPECT_EQ(pc.bios().display().startX, c.startX);
        EXPECT_EQ(pc.bios().display().startY, c.startY);
    }
}

TEST(Bios, AScheduledStartHasBeenShownOnceARetraceBegan) {
    auto owned = std::make_unique<emulated::ManualTimeSource>();
    // The machine takes ownership of the time source; this pointer is taken before the move and is
    // good as long as pc lives.
    emulated::ManualTimeSource* time = owned.get();
    emulated::EmulatedPc pc(vbeConfig(0x0300), std::move(owned));
    auto call = [&](uint32_t eax, uint32_t ebx, uint32_t ecx = 0) {
        RealModeCallRegs r{};
        r.eax = eax;
        r.ebx = ebx;
        r.ecx = ecx;
        pc.videoInterrupt(r);
        return r;
    };
    call(0x4F02, 0x4101);
    EXPECT_EQ(cx(call(0x4F07, 0x04)), 1u) << "nothing scheduled: nothing pending";
    EXPECT_EQ(call(0x4F07, 0x02, 640 * 480).eax & 0xFFFF, kOk);
    EXPECT_EQ(pc.bios().display().startY, 480u);
    // Subfunction 04h answers CX = 0 while the scheduled start is still waiting for its retrace.
    // No time has passed since the call above.
    EXPECT_EQ(cx(call(0x4F07, 0x04)), 0u);
    // One whole frame and a nanosecond contain the beginning of a retrace wherever in the frame
    // the start was scheduled.
    time->advance(pc.clock().framePeriodNs() + 1);
    EXPECT_EQ(cx(call(0x4F07, 0x04)), 1u);
}

TEST(Bios, FunctionsOutsideAVbeModeFail) {
    FirmwareClient client;
    // 034Fh says that the function is not valid in the current mode. The unknown mode 199h below
    // gets the general failure 014Fh instead.
    EXPECT_EQ(client.call(0x4F06, 0x00, 1024).eax & 0xFFFF, 0x034Fu);
    EXPECT_EQ(client.call(0x4F07, 0x00, 0, 10).eax & 0xFFFF, 0x034Fu);
    EXPECT_EQ(client.call(0x4F05, 0x00, 0, 1).eax & 0xFFFF, 0x034Fu);
    EXPECT_EQ(client.call(0x4F02, 0x4199).eax & 0xFFFF, 0x014Fu);
    EXPECT_EQ(client.call(0x4F01, 0, 0x199).eax & 0xFFFF, 0x014Fu);
    // The failed mode set above has left the machine in its initial text mode 3.
    EXPECT_EQ(bx(client.call(0x4F03)), 3u);
}

TEST(Bios, CurrentModeKeepsTheFlagsOfTheModeSet) {
    FirmwareClient client;
    // Bit 14 asks for the linear frame buffer and bit 15 for memory to be kept; the four values
    // cover each combination of the two.
    for (uint16_t mode : {0x4101, 0xC150, 0x0155, 0x8103}) {
        client.call(0x4F02, mode);
        EXPECT_EQ(bx(client.call(0x4F03)), mode);
    }
    client.call(0x4F02, 0x0013);
    EXPECT_EQ(bx(client.call(0x4F03)), 0x13u);
}

TEST(Bios, DacWidthIsSixAfterEveryModeSetAndEightOnRequest) {
    FirmwareClient client;
    // BH carries the wanted width in and the granted width out, BL the subfunction: 00h sets, 01h
    // reads.
    auto width = [&](uint8_t bh, uint8_t sub) { return (client.call(0x4F08, (uint32_t{bh} << 8) | sub).ebx >> 8) & 0xFF; };
    EXPECT_EQ(width(0, 0x01), 6u);
    struct Case {
        uint8_t requested, granted;
    };
    // Widths from 8 up are granted as 8 and lower ones as 6, so 7 becomes 6 and 255 becomes 8.
    for (Case c : {Case{8, 8}, Case{6, 6}, Case{9, 8}, Case{7, 6}, Case{0, 6}, Case{255, 8}}) {
        EXPECT_EQ(width(c.requested, 0x00), c.granted) << int(c.requested);
        EXPECT_EQ(width(0, 0x01), c.granted);
        EXPECT_EQ(client.pc.dac().width(), c.granted);
    }
    // The DAC is widened before each mode set; otherwise a 6 afterwards would prove nothing.
    width(8, 0x00);
    client.call(0x4F02, 0x4101);
    EXPECT_EQ(width(0, 0x01), 6u);
    width(8, 0x00);
    // AX = 0003h is the plain BIOS mode set, which has to reset the width just as 4F02h does.
    client.call(0x0003);
    EXPECT_EQ(width(0, 0x01), 6u);
}

TEST(Bios, PaletteDataIsTheDacOfThePorts) {
    FirmwareClient client;
    client.call(0x4F02, 0x4101);
    // Entries 10-12 in the table's order: blue, green, red, alignment.
    uint8_t* table = client.buffer();
    // The third entry exceeds 6 bits on purpose: 7Fh and FFh become 3Fh, 40h becomes 0. Its AAh
    // stands in the alignment byte, which is no colour.
    const uint8_t entries[3][4] = {{1, 2, 3, 0}, {63, 0, 31, 0}, {0x7F, 0x40, 0xFF, 0xAA}};
    std::memcpy(table, entries, sizeof entries);
    EXPECT_EQ(client.call(0x4F09, 0x00, 3, 10).eax & 0xFFFF, kOk);
    EXPECT_EQ(client.pc.dac().entry(10).red, 3);
    EXPECT_EQ(client.pc.dac().entry(10).blue, 1);
    EXPECT_EQ(client.pc.dac().entry(11).red, 31);
    // A 6-bit DAC keeps the low 6 bits, as its ports do.
    EXPECT_EQ(client.pc.dac().entry(12).red, 0x3F);
    EXPECT_EQ(client.pc.dac().entry(12).green, 0x00);
    EXPECT_EQ(client.pc.dac().entry(12).blue, 0x3F);
    // The write index stands after the last entry, as after port writes.
    EXPECT_EQ(client.pc.inPort(0x3C8), 13);
    // Read back through the function and through the ports.
    std::memset(table, 0xEE, 16);
    // Two entries are read though three were written, so the ninth byte of the table must keep its
    // fill.
    EXPECT_EQ(client.call(0x4F09, 0x01, 2, 10).eax & 0xFFFF, kOk);
    const uint8_t back[8] = {1, 2, 3, 0, 63, 0, 31, 0};
    EXPECT_EQ(std::memcmp(table, back, 8), 0);
    EXPECT_EQ(table[8], 0xEE);
    // Port 3C7h sets the read index, and the first read of 3C9h gives red, whereas the table
    // begins with blue.
    client.pc.outPort(0x3C7, 11);
    EXPECT_EQ(client.pc.inPort(0x3C9), 31);
}

TEST(Bios, PaletteDataDuringRetraceWaitsForOneRetraceOnTheHeadlessClock) {
    FirmwareClient client;  // headless: the clock skips ahead to the retrace
    // With real-time pacing, retraces could pass between the two readings of the count and upset
    // the exact comparison.
    ASSERT_FALSE(client.pc.realTimePacing());
    client.call(0x4F02, 0x4101);
    struct Case {
        uint8_t sub;
        uint64_t retraces;
        uint8_t red;
    };
    // Each case writes another red value, so a write that was lost would show the previous case's
    // colour. All are below 64 and pass the 6-bit DAC unchanged.
    for (const Case c : {Case{0x00, 0, 21}, Case{0x80, 1, 42}, Case{0x00, 0, 11}, Case{0x80, 1, 7}}) {
        const uint8_t entry[4] = {1, 2, c.red, 0};
        std::memcpy(client.buffer(), entry, sizeof entry);
        const uint64_t before = client.pc.clock().retraceCount();
        EXPECT_EQ(client.call(0x4F09, c.sub, 1, 30).eax & 0xFFFF, kOk);
        EXPECT_EQ(client.pc.clock().retraceCount(), before + c.retraces) << "BL " << int(c.sub);
        EXPECT_EQ(client.pc.dac().entry(30).red, c.red) << "BL " << int(c.sub);
    }
}

TEST(BiosWithoutVbe, LeavesVbeCallsUnanswered) {
    emulated::MachineConfig config = quietConfig();
    // Version 0 takes the VBE functions away. AX comes back as it went in, so a client looking for
    // 4Fh in AL finds 03h.
    config.vbeVersion = 0;
    EmulatedPc pc(config);
    RealModeCallRegs r{};
    r.eax = 0x4F03;
    pc.videoInterrupt(r);
    EXPECT_EQ(r.eax, 0x4F03u);
}

}  // namespace
}  // namespace quorvan
