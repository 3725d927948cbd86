// Every VBE function and subfunction, with valid and invalid input, as VBE
// 1.2, 2.0 and 3.0 firmware answer it: the status in AX, and that a call
// that fails changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/emulated/video_bios.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;
using testing::Registers;

// Runs one table of VBE calls against each of three firmware versions and checks the AX that comes
// back. Each run builds its own client, sets a mode if the row asks for one, and then compares the
// machine's state before and after the call under test, unless that call is expected to succeed. A
// second test holds the same table against the firmware's own list of functions, so the two must
// be changed together. The last two tests use no table rows: one runs with no VBE firmware, the
// other with too little video memory for a mode.
constexpr uint16_t kOk = 0x004F, kFailed = 0x014F, kNotInHardware = 0x024F, kInvalidInMode = 0x034F;
// The function is not one of the version: AX comes back as it went in.
constexpr uint16_t kUnchanged = 0xFFFF;
// ES for a table that reaches past the first megabyte (with DI FFF8h).
constexpr uint16_t kEsPastMemory = 0xFFFF;

// The position here is also the index into Case::expected. The loops that use both count to a
// literal 3, so a further version needs a longer expected array and longer loops as well.
constexpr uint16_t kVersions[] = {0x0102, 0x0200, 0x0300};

struct Case {
    const char* name;
    // The status of this mode set is not checked. In VBE 1.2 a linear mode such as 4101h is
    // refused, as the 4F02h rows expect, so the 4F05h row that asks for it runs in text mode there
    // and still expects 034Fh.
    uint16_t mode;   // 4F02h BX set first; 0 stays in text mode 3
    // Values stand in the order AX, BX, CX, DX, DI; those left out are zero.
    Registers in;
    // With FFFFh here and DI or BX at FFF8h, the address is FFFF0h + FFF8h = 10FFE8h, beyond the
    // 100000h bytes of the first megabyte.
    uint16_t es;     // 0: the client's block
    // kUnchanged is a marker and not a status: the test replaces it with the AX of the call, so
    // the 4F09h rows expect 4F09h back from VBE 1.2.
    uint16_t expected[3];  // for VBE 1.2, 2.0, 3.0
};

// BX of 4F04h is the buffer offset: 0 in the client's block.
const Case kCases[] = {
    // 4F00h controller information
    {"4F00 information", 0, {0x4F00}, 0, {kOk, kOk, kOk}},
    {"4F00 table past 1 MB", 0, {0x4F00, 0, 0, 0, 0xFFF8}, kEsPastMemory, {kFailed, kFailed, kFailed}},
    // 4F01h mode information
    {"4F01 101h", 0, {0x4F01, 0, 0x101}, 0, {kOk, kOk, kOk}},
    {"4F01 150h", 0, {0x4F01, 0, 0x150}, 0, {kOk, kOk, kOk}},
    {"4F01 155h", 0, {0x4F01, 0, 0x155}, 0, {kOk, kOk, kOk}},
    {"4F01 with bit 14", 0, {0x4F01, 0, 0x4105}, 0, {kFailed, kOk, kOk}},
    {"4F01 unknown 17Fh", 0, {0x4F01, 0, 0x17F}, 0, {kFailed, kFailed, kFailed}},
    {"4F01 BIOS mode 13h", 0, {0x4F01, 0, 0x13}, 0, {kFailed, kFailed, kFailed}},
    {"4F01 table past 1 MB", 0, {0x4F01, 0, 0x101, 0, 0xFFF8}, kEsPastMemory, {kFailed, kFailed, kFailed}},
    // 4F02h set mode
    {"4F02 101h banked", 0, {0x4F02, 0x0101}, 0, {kOk, kOk, kOk}},
    {"4F02 101h linear", 0, {0x4F02, 0x4101}, 0, {kFailed, kOk, kOk}},
    {"4F02 153h linear, memory kept", 0, {0x4F02, 0xC153}, 0, {kFailed, kOk, kOk}},
    {"4F02 unknown 17Fh", 0, {0x4F02, 0x017F}, 0, {kFailed, kFailed, kFailed}},
    {"4F02 unknown 1FFh", 0, {0x4F02, 0x41FF}, 0, {kFailed, kFailed, kFailed}},
    {"4F02 BIOS mode 12h", 0, {0x4F02, 0x0012}, 0, {kOk, kOk, kOk}},
    {"4F02 BIOS mode 0Ch (not VGA)", 0, {0x4F02, 0x000C}, 0, {kFailed, kFailed, kFailed}},
    {"4F02 user CRTC timings", 0, {0x4F02, 0x0901}, 0, {kFailed, kOk, kFailed}},
    // 4F03h current mode
    {"4F03 in text mode", 0, {0x4F03}, 0, {kOk, kOk, kOk}},
    {"4F03 in 101h", 0x0101, {0x4F03}, 0, {kOk, kOk, kOk}},
    // 4F04h save and restore state
    {"4F04 size", 0, {0x4F04, 0, 0x000F, 0x00}, 0, {kOk, kOk, kOk}},
    {"4F04 save", 0x0101, {0x4F04, 0, 0x000F, 0x01}, 0, {kOk, kOk, kOk}},
    {"4F04 restore of a buffer never saved", 0x0101, {0x4F04, 0, 0x000F, 0x02}, 0, {kFailed, kFailed, kFailed}},
    {"4F04 subfunction 03h", 0, {0x4F04, 0, 0x000F, 0x03}, 0, {kFailed, kFailed, kFailed}},
    {"4F04 save past 1 MB", 0, {0x4F04, 0xFFF8, 0x000F, 0x01}, kEsPastMemory, {kFailed, kFailed, kFailed}},
    // 4F05h window control
    {"4F05 in a BIOS mode", 0, {0x4F05, 0x0000, 0, 1}, 0, {kInvalidInMode, kInvalidInMode, kInvalidInMode}},
    {"4F05 with the linear frame buffer", 0x4101, {0x4F05, 0x0000, 0, 1}, 0,
     {kInvalidInMode, kInvalidInMode, kInvalidInMode}},
    {"4F05 select window A bank 3", 0x0101, {0x4F05, 0x0000, 0, 3}, 0, {kOk, kOk, kOk}},
    {"4F05 select the last bank", 0x0101, {0x4F05, 0x0000, 0, 127}, 0, {kOk, kOk, kOk}},
    {"4F05 select past video memory", 0x0101, {0x4F05, 0x0000, 0, 128}, 0, {kFailed, kFailed, kFailed}},
    {"4F05 get window A", 0x0101, {0x4F05, 0x0100}, 0, {kOk, kOk, kOk}},
    {"4F05 window B", 0x0101, {0x4F05, 0x0001, 0, 1}, 0, {kFailed, kFailed, kFailed}},
    {"4F05 subfunction 02h", 0x0101, {0x4F05, 0x0200}, 0, {kFailed, kFailed, kFailed}},
    // 4F06h scan-line length
    {"4F06 in a BIOS mode", 0, {0x4F06, 0x00, 1024}, 0, {kInvalidInMode, kInvalidInMode, kInvalidInMode}},
    {"4F06 set 1001 pixels", 0x0101, {0x4F06, 0x00, 1001}, 0, {kOk, kOk, kOk}},
    {"4F06 set 65535 pixels", 0x0101, {0x4F06, 0x00, 65535}, 0, {kNotInHardware, kNotInHardware, kNotInHardware}},
    {"4F06 get", 0x0101, {0x4F06, 0x01}, 0, {kOk, kOk, kOk}},
    {"4F06 set 2048 bytes", 0x0101, {0x4F06, 0x02, 2048}, 0, {kFailed, kOk, kOk}},
    {"4F06 set 60000 bytes", 0x0101, {0x4F06, 0x02, 60000}, 0, {kFailed, kNotInHardware, kNotInHardware}},
    {"4F06 get maximum", 0x0101, {0x4F06, 0x03}, 0, {kFailed, kOk, kOk}},
    {"4F06 subfunction 04h", 0x0101, {0x4F06, 0x04}, 0, {kFailed, kFailed, kFailed}},
    // 4F07h display start
    {"4F07 in a BIOS mode", 0, {0x4F07, 0x00, 0, 10}, 0, {kInvalidInMode, kInvalidInMode, kInvalidInMode}},
    {"4F07 set", 0x0101, {0x4F07, 0x00, 0, 10}, 0, {kOk, kOk, kOk}},
    {"4F07 set the last page", 0x0101, {0x4F07, 0x00, 0, 8 * 1024 * 1024 / 640 - 480}, 0, {kOk, kOk, kOk}},
    {"4F07 set past video memory", 0x0101, {0x4F07, 0x00, 0, 8 * 1024 * 1024 / 640 - 479}, 0,
     {kFailed, kFailed, kFailed}},
    {"4F07 get", 0x0101, {0x4F07, 0x01}, 0, {kOk, kOk, kOk}},
    {"4F07 set during retrace", 0x0101, {0x4F07, 0x80, 0, 10}, 0, {kFailed, kOk, kOk}},
    {"4F07 schedule a start", 0x0101, {0x4F07, 0x02, 6400}, 0, {kFailed, kFailed, kOk}},
    {"4F07 schedule past video memory", 0x0101, {0x4F07, 0x02, 8u << 20}, 0, {kFailed, kFailed, kFailed}},
    {"4F07 set a start address during retrace", 0x0101, {0x4F07, 0x82, 6400}, 0, {kFailed, kFailed, kOk}},
    {"4F07 scheduled start status", 0x0101, {0x4F07, 0x04}, 0, {kFailed, kFailed, kOk}},
    {"4F07 stereo start", 0x0101, {0x4F07, 0x03, 0, 0}, 0, {kFailed, kFailed, kNotInHardware}},
    {"4F07 stereo on", 0x0101, {0x4F07, 0x05}, 0, {kFailed, kFailed, kNotInHardware}},
    {"4F07 stereo off", 0x0101, {0x4F07, 0x06}, 0, {kFailed, kFailed, kNotInHardware}},
    {"4F07 stereo start during retrace", 0x0101, {0x4F07, 0x83}, 0, {kFailed, kFailed, kNotInHardware}},
    {"4F07 subfunction 07h", 0x0101, {0x4F07, 0x07}, 0, {kFailed, kFailed, kFailed}},
    // 4F08h DAC palette format
    {"4F08 set 8 bits", 0x0101, {0x4F08, 0x0800}, 0, {kOk, kOk, kOk}},
    {"4F08 set 6 bits in text mode", 0, {0x4F08, 0x0600}, 0, {kOk, kOk, kOk}},
    {"4F08 get", 0x0101, {0x4F08, 0x0001}, 0, {kOk, kOk, kOk}},
    {"4F08 subfunction 02h", 0x0101, {0x4F08, 0x0802}, 0, {kFailed, kFailed, kFailed}},
    // 4F09h palette data (CX entries from DX, table at ES:DI)
    {"4F09 set 16 entries", 0x0101, {0x4F09, 0x00, 16, 0}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 set entry 255", 0x0101, {0x4F09, 0x00, 1, 255}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 set in text mode", 0, {0x4F09, 0x00, 1, 7}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 set no entry", 0x0101, {0x4F09, 0x00, 0, 0}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 get 256 entries", 0x0101, {0x4F09, 0x01, 256, 0}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 set during retrace", 0x0101, {0x4F09, 0x80, 4, 8}, 0, {kUnchanged, kOk, kOk}},
    {"4F09 past entry 255", 0x0101, {0x4F09, 0x00, 2, 255}, 0, {kUnchanged, kFailed, kFailed}},
    {"4F09 get past entry 255", 0x0101, {0x4F09, 0x01, 257, 0}, 0, {kUnchanged, kFailed, kFailed}},
    {"4F09 table past 1 MB", 0x0101, {0x4F09, 0x00, 4, 0, 0xFFF8}, kEsPastMemory, {kUnchanged, kFailed, kFailed}},
    {"4F09 secondary palette set", 0x0101, {0x4F09, 0x02, 1, 0}, 0, {kUnchanged, kNotInHardware, kNotInHardware}},
    {"4F09 secondary palette get", 0x0101, {0x4F09, 0x03, 1, 0}, 0, {kUnchanged, kNotInHardware, kNotInHardware}},
    {"4F09 subfunction 04h", 0x0101, {0x4F09, 0x04, 1, 0}, 0, {kUnchanged, kFailed, kFailed}},
    // 4F0Ah protected-mode interface: not offered
    {"4F0A interface", 0x0101, {0x4F0A, 0x00}, 0, {kUnchanged, kFailed, kFailed}},
    // Functions beyond the adapter's
    {"4F0B pixel clock", 0x0101, {0x4F0B, 0x00, 25175000, 0x101}, 0, {kUnchanged, kUnchanged, kUnchanged}},
    {"4F10 power management", 0, {0x4F10}, 0, {kUnchanged, kUnchanged, kUnchanged}},
    {"4F15 display data channel", 0, {0x4F15}, 0, {kUnchanged, kUnchanged, kUnchanged}},
};

// What a failed call must leave as it was.
struct Observed {
    // Held by value, so that the earlier snapshot keeps its contents while the call under test
    // runs.
    emulated::DisplayState display;
    // Red, green and blue of entries 0 to 255 in turn, 768 bytes in all.
    std::vector<uint8_t> dac;
    // Compared apart from the entries, because 4F08h sets the width and a change of it need not
    // show in the colours.
    uint8_t dacWidth;
    uint32_t bank;
    // Catches a mode set that the display fields alone would not show, such as one that ends in
    // the same mode.
    uint32_t modeSerial;

    // Reads the emulated devices directly and makes no video call, so the registers of the call
    // under test are not involved. The initializer follows the order of the members, with an empty
    // dac that the loop then fills; a member added in between must be added here in the same
    // place.
    static Observed of(emulated::EmulatedPc& pc) {
        Observed o{pc.bios().display(), {}, pc.dac().width(), pc.bios().bankWindow().bank(), pc.bios().modeSerial()};
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int i = 0; i < 256; ++i) {
            const auto& c = pc.dac().entry(static_cast<uint8_t>(i));
            o.dac.insert(o.dac.end(), {c.red, c.green, c.blue});
        }
        return o;
    }
    // DisplayState is compared field by field, so a field added to it takes part only once it is
    // named here too. The DAC vectors compare by length and content.
    bool operator==(const Observed& other) const {
        const auto& a = display;
        const auto& b = other.display;
        return a.kind == b.kind && a.biosMode == b.biosMode && a.vbeMode == b.vbeMode && a.width == b.width &&
               a.height == b.height && a.bytesPerLine == b.bytesPerLine && a.startX == b.startX &&
               a.startY == b.startY && dac == other.dac && dacWidth == other.dacWidth && bank == other.bank &&
               modeSerial == other.modeSerial;
    }
};

// The major version is the high byte and the minor the low one: 0102h becomes "VBE 1.2". The
// longest result, "VBE 255.255", takes 12 bytes with its terminator and fits the buffer.
std::string versionName(uint16_t version) {
    char text[16];
    std::snprintf(text, sizeof text, "VBE %d.%d", version >> 8, version & 0xFF);
    return text;
}

TEST(VbeStatus, EveryFunctionAndSubfunctionInEveryVersion) {
    for (int v = 0; v < 3; ++v) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(versionName(kVersions[v]) + ": " + c.name);
            // Built anew for every row and version, so that a mode, palette or saved state left by
            // one row cannot decide the next. The row that restores a buffer never saved depends
            // on this.
            FirmwareClient client(testing::vbeConfig(kVersions[v]));
            if (c.mode) client.call(0x4F02, c.mode);
            // A table of palette entries for 4F09h to read.
            for (uint32_t i = 0; i < FirmwareClient::kBlockBytes; ++i) client.buffer()[i] = static_cast<uint8_t>(i & 0x3F);
            // Taken after the mode set and the filling of the buffer, so that any difference found
            // later comes from the one call under test.
            Observed before = Observed::of(client.pc);
            RealModeCallRegs r = client.call(c.in, c.es);
            // The cast keeps the low 16 bits, since only AX is compared.
            uint16_t expected = c.expected[v] == kUnchanged ? static_cast<uint16_t>(c.in.eax) : c.expected[v];
            EXPECT_EQ(FirmwareClient::ax(r), expected) << std::hex << FirmwareClient::ax(r);
            // Goes by the expected status and not the returned one, so a call that wrongly reports
            // success is still checked for side effects. Calls that the version does not offer
            // come here as well, since their expected AX is 4Fxxh and not 004Fh.
            if (expected != kOk) {
                EXPECT_TRUE(Observed::of(client.pc) == before) << "a call that does not succeed changes nothing";
            }
        }
    }
}

// The firmware's table of functions, and the case of a function it lacks.
const emulated::VbeFunction* functionOf(uint32_t eax) {
    // The shift binds tighter than the mask, so this tests AH alone: 4F09h gives 4Fh, and the
    // function number is then looked up from AL.
    if ((eax >> 8 & 0xFF) != 0x4F) return nullptr;
    // Iterates by reference, because the pointer returned must be to the table's own entry: the
    // caller tells functions apart by comparing addresses.
    for (const emulated::VbeFunction& f : emulated::VideoBios::vbeFunctions()) {
        if (f.number == (eax & 0xFF)) return &f;
    }
    return nullptr;
}

// The cases above and the firmware's table agree: every function has cases,
// and each answers exactly from the version that the table names on.
TEST(VbeStatus, EveryFunctionOfTheFirmwareHasCasesAndAnswersFromItsVersionOn) {
    for (const emulated::VbeFunction& f : emulated::VideoBios::vbeFunctions()) {
        int cases = 0;
        // Each comparison adds 1 when the row belongs to this function and 0 when not.
        for (const Case& c : kCases) cases += functionOf(c.in.eax) == &f;
        EXPECT_GT(cases, 0) << "4F" << std::hex << int{f.number} << "h (" << f.name << ") has no case above";
    }
    for (const Case& c : kCases) {
        const emulated::VbeFunction* f = functionOf(c.in.eax);
        for (int v = 0; v < 3; ++v) {
            // A function that the table lacks, such as 4F10h, gives a null pointer, which is
            // tested before since is read and counts as not offered.
            const bool offered = f && kVersions[v] >= f->since;
            // Compares two truth values, so it fails both for an answer given too early and for
            // one missing later. Any status counts as an answer: 4F0Ah expects 014Fh from VBE 2.0
            // and is offered there.
            EXPECT_EQ(c.expected[v] != kUnchanged, offered) << c.name << ", " << versionName(kVersions[v]);
        }
    }
}

TEST(VbeStatus, WithoutFirmwareEveryVbeCallReturnsAxUnchanged) {
    FirmwareClient client(testing::vbeConfig(0));
    uint32_t last = 0;
    for (const emulated::VbeFunction& f : emulated::VideoBios::vbeFunctions()) {
        // BX holds a valid mode number, so 4F02h would leave text mode if it were answered; the
        // check of the display kind at the end relies on that.
        RealModeCallRegs r = client.call(0x4F00u | f.number, 0x0101, 0x101);
        EXPECT_EQ(r.eax, 0x4F00u | f.number) << f.name;
        last = std::max<uint32_t>(last, f.number);
    }
    // Asks for the number just after the highest in the table: if that were 0Ah, the call would be
    // 4F0Bh.
    EXPECT_EQ(client.call(0x4F01 + last, 0x0101, 0x101).eax, 0x4F01 + last);
    EXPECT_EQ(client.pc.bios().display().kind, emulated::DisplayKind::Text);
}

// Mode 107h is 1280 x 1024 in 256 colours and needs 1,310,720 bytes, more than 1 MB; mode 105h is
// 1024 x 768 and fits with 786,432. Setting the second on the same client shows that the refusal
// leaves the firmware usable.
TEST(VbeStatus, AModeVideoMemoryCannotHoldIsNotSupportedInThisConfiguration) {
    for (uint16_t version : kVersions) {
        FirmwareClient client(testing::vbeConfig(version, 1));
        uint32_t serial = client.pc.bios().modeSerial();
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F02, 0x0107)), kNotInHardware);
        EXPECT_EQ(client.pc.bios().modeSerial(), serial);
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F02, 0x0105)), kOk);
        // The mode can still be asked about, but its attributes must say that it cannot be set
        // here, in agreement with the status of 4F02h above.
        FirmwareClient::AlignedModeInfo big = client.modeInfo(0x107);
        EXPECT_EQ(big.modeAttributes & kModeSupported, 0);
        // The field counts pages beyond the first, so a mode of which not even one page fits must
        // give 0 and not wrap below it.
        EXPECT_EQ(big.numberOfImagePages, 0);
    }
}

}  // namespace
}  // namespace quorvan
