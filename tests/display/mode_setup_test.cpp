// Firmware queries, mode setting and the screen geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/firmware_blocks.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using testing::machineOf;
using testing::ProgramEnded;
using testing::quietConfig;
using testing::startMachine;
using testing::startRecordedMachine;

// Checks firmware queries, mode changes and the screen size through the library's entry points, on
// a freshly started emulated PC. Results are read from the returned blocks, from state(), from the
// machine's memory or from the host calls a RecordingPlatform logged. Queries share one transfer
// block, GETMODEINFO keeps a result block per mode number, and state() follows the latest query.
// Tests that compare the order of calls clear the log after start-up. In withVbe a version of 0
// means a machine without VBE firmware.
emulated::MachineConfig withVbe(uint16_t version) {
    emulated::MachineConfig config = quietConfig();
    config.vbeVersion = version;
    return config;
}

TEST(GetVbeVer, ReturnsTheFirmwareVersion) {
    // The high byte is the major version and the low byte the minor one: 0x0102 is VBE 1.2.
    for (uint16_t version : {0x0102, 0x0200, 0x0300}) {
        startMachine(withVbe(version));
        EXPECT_EQ(GETVBEVER(), version);
    }
}

TEST(GetVbeVer, WithoutFirmwareWritesTheMessageAndKeepsTheMode) {
    emulated::EmulatedPc& pc = startMachine(withVbe(0));
    // A mode other than the text mode at start, so that a mode change on the error path would show
    // in the check below.
    SETMODE(0x13);
    try {
        // The end of the program arrives here as an exception; returning from the call is the
        // failure.
        GETVBEVER();
        FAIL() << "the program should have ended";
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_EQ(testing::consoleText(pc), "\aQUORVAN error: VESA BIOS Extention (VBE) not supported!\r\n");
    // Byte 49h of the BIOS data area holds the current video mode.
    EXPECT_EQ(pc.memory().bdaByte(0x49), 0x13);
}

TEST(GetVbeVer, CallsTheHostInOrderWithInterruptsOffAroundEachStep) {
    RecordingPlatform& rec = startRecordedMachine();
    rec.calls().clear();
    GETVBEVER();
    std::vector<std::string> ops;
    for (const PlatformCall& c : rec.calls()) {
        // Selector lookups are dropped from the list, so it holds just the interrupt switches and
        // the DPMI calls.
        if (c.operation != "resolve") ops.push_back(c.operation);
    }
    EXPECT_EQ(ops, (std::vector<std::string>{"cli", "dpmi0100", "sti", "cli", "dpmi0300", "sti"}));
    // The size is in paragraphs of 16 bytes: 0x10 of them make 256 bytes.
    EXPECT_EQ(rec.callsOf("dpmi0100")[0].a, 0x10u);
    // The same number with another meaning: here it is interrupt 10h, and the next line checks the
    // function in EAX.
    EXPECT_EQ(rec.callsOf("dpmi0300")[0].a, 0x10u);
    EXPECT_EQ(rec.callsOf("dpmi0300")[0].b, 0x4F00u);
    const LibraryState& s = state();
    RealModeCallRegs regs = s.realModeRegs;  // packed: copy before comparing
    EXPECT_EQ(regs.edi, 0u);
    EXPECT_EQ(regs.es, s.transferSegment);
    // With SS:SP zero the DPMI host supplies the real-mode stack itself.
    EXPECT_EQ(regs.ss, 0);
    EXPECT_EQ(regs.sp, 0);
    // The block the firmware filled is the transfer block.
    EXPECT_EQ(std::memcmp(s.transferBuffer, "VESA", 4), 0);
}

TEST(GetModeInfo, CallsTheHostInOrderWithInterruptsOffThroughout) {
    RecordingPlatform& rec = startRecordedMachine();
    rec.calls().clear();
    GETMODEINFO(0x101);
    std::vector<std::string> ops;
    for (const PlatformCall& c : rec.calls()) {
        if (c.operation != "resolve") ops.push_back(c.operation);
    }
    // One cli and sti pair spans both the allocation and the firmware call, where GETVBEVER uses a
    // pair for each.
    EXPECT_EQ(ops, (std::vector<std::string>{"cli", "dpmi0100", "dpmi0300", "sti"}));
    EXPECT_EQ(rec.callsOf("dpmi0300")[0].b, 0x4F01u);
    // EXPECT_EQ binds references to its arguments, which a packed field does not allow, hence the
    // local copy.
    uint32_t ecx = state().realModeRegs.ecx;
    EXPECT_EQ(ecx, 0x101u);
}

TEST(GetModeInfo, EveryQueryKeepsItsOwnBlock) {
    startMachine();
    QV_MODE_INFO* first = GETMODEINFO(0x101);
    QV_MODE_INFO* second = GETMODEINFO(0x103);
    ASSERT_NE(first, second);
    EXPECT_EQ(first->x_resolution, 640);
    EXPECT_EQ(first->y_resolution, 480);
    EXPECT_EQ(first->bytes_per_scan_line, 640);
    EXPECT_EQ(second->x_resolution, 800);
    // The state describes the mode queried last, 103h, while the block of 101h still says 640.
    EXPECT_EQ(state().bytesPerLine, 800u);
    EXPECT_EQ(state().physBase, 0xE0000000u);
    // The transfer block holds the latest answer.
    EXPECT_EQ(std::memcmp(second, state().transferBuffer, 256), 0);
    // A version query in between leaves both blocks alone.
    GETVBEVER();
    EXPECT_EQ(first->x_resolution, 640);
    EXPECT_EQ(second->x_resolution, 800);
}

TEST(GetModeInfo, DescribesEveryStandardMode) {
    struct Case {
        uint16_t mode, width, height;
    };
    const Case cases[] = {{0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024}};
    startMachine();
    for (const Case& c : cases) {
        const auto* info = reinterpret_cast<const ModeInfoBlock*>(GETMODEINFO(c.mode));
        EXPECT_EQ(info->xResolution, c.width);
        EXPECT_EQ(info->yResolution, c.height);
        // At 8 bits per pixel, one byte each, the line length in bytes equals the width.
        EXPECT_EQ(info->bytesPerScanLine, c.width);
        EXPECT_EQ(info->bitsPerPixel, 8);
        EXPECT_EQ(info->memoryModel, 4);
        EXPECT_EQ(info->numberOfPlanes, 1);
        // The mask limits the comparison to these three flags; other attribute bits may have
        // either value.
        EXPECT_EQ(info->modeAttributes & (kModeSupported | kModeGraphics | kModeLinearFrameBuffer),
                  kModeSupported | kModeGraphics | kModeLinearFrameBuffer);
        EXPECT_EQ(info->physBasePtr, 0xE0000000u);
        EXPECT_EQ(state().bytesPerLine, c.width);
    }
}

TEST(GetModeInfo, UnknownModeLeavesTheFreshBlockAsTheFirmwareLeftIt) {
    startMachine();
    // This query leaves a frame-buffer address and a line length in the state, so the zeros below
    // must come from the unknown mode.
    GETMODEINFO(0x101);
    GETMODEINFO(0x17F);  // no such mode
    EXPECT_EQ(state().physBase, 0u);
    EXPECT_EQ(state().bytesPerLine, 0u);
}

TEST(GetModeInfo, OldFirmwareHasNoLinearFrameBuffer) {
    startMachine(withVbe(0x0102));
    const auto* info = reinterpret_cast<const ModeInfoBlock*>(GETMODEINFO(0x101));
    EXPECT_EQ(info->modeAttributes & kModeLinearFrameBuffer, 0);
    EXPECT_EQ(state().physBase, 0u);
    EXPECT_EQ(state().bytesPerLine, 640u);
}

TEST(GetModeInfo, TooLittleVideoMemoryMarksTheModeUnsupported) {
    emulated::MachineConfig config = quietConfig();
    // 1 MB is 1,048,576 bytes. Mode 107h needs 1280 * 1024 = 1,310,720 and does not fit; mode 105h
    // needs 1024 * 768 = 786,432 and does.
    config.videoMemoryMb = 1;
    startMachine(config);
    const auto* big = reinterpret_cast<const ModeInfoBlock*>(GETMODEINFO(0x107));
    EXPECT_EQ(big->modeAttributes & kModeSupported, 0);
    SETVESAMODE(0x4107);
    // SETVESAMODE reports no result here, so the refusal shows as the text mode still being set.
    EXPECT_EQ(GETMODE(), 3);
    const auto* fits = reinterpret_cast<const ModeInfoBlock*>(GETMODEINFO(0x105));
    EXPECT_EQ(fits->modeAttributes & kModeSupported, kModeSupported);
}

TEST(GetMode, FirmwareAnswerOrBiosByte) {
    struct Case {
        const char* name;
        uint16_t vbe;
        // Bit 14 asks for the linear frame buffer and bit 15 keeps video memory: 0xC105 is 0x8000
        // + 0x4000 + 0x105. GETMODE is expected to return both bits.
        uint16_t setVbeMode;  // 0: none
        uint8_t setBiosMode;
        uint16_t expected;
    };
    const Case cases[] = {
        {"text mode, no VBE", 0, 0, 3, 0x0003},
        {"mode 13h, no VBE", 0, 0, 0x13, 0x0013},
        {"linear 101h", 0x0200, 0x4101, 0, 0x4101},
        {"linear 105h, memory kept", 0x0300, 0xC105, 0, 0xC105},
        {"banked 101h on VBE 1.2", 0x0102, 0x0101, 0, 0x0101},
        {"linear request on VBE 1.2 fails", 0x0102, 0x4101, 0, 0x0003},
        {"BIOS mode through VBE", 0x0200, 0x0013, 0, 0x0013},
        {"mode 7", 0x0200, 0, 7, 0x0007},
    };
    for (const Case& c : cases) {
        // A fresh machine for each case, so a refused request is seen as the starting mode 3 and
        // not as the mode of the case before.
        startMachine(withVbe(c.vbe));
        if (c.setBiosMode) SETMODE(c.setBiosMode);
        if (c.setVbeMode) SETVESAMODE(c.setVbeMode);
        EXPECT_EQ(GETMODE(), c.expected) << c.name;
    }
}

TEST(SetVesaMode, PassesTheModeUnchangedAndChangesNoState) {
    RecordingPlatform& rec = startRecordedMachine();
    // A copy of the whole state, compared byte for byte after the call.
    LibraryState before = state();
    rec.calls().clear();
    SETVESAMODE(0xC103);
    ASSERT_EQ(rec.callsOf("int10").size(), 1u);
    EXPECT_EQ(rec.callsOf("int10")[0].a, 0x4F02u);
    EXPECT_EQ(rec.callsOf("int10")[0].b, 0xC103u);
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof before), 0);
}

TEST(SetVesaMode, ClearsVideoMemoryUnlessBit15IsSet) {
    startMachine();
    uint32_t size = 0;
    uint8_t* video = qv_machine_video_memory(&size);
    video[1000] = 77;
    // 0xC101 and 0x4101 differ in bit 15 alone, so the marker's survival and its loss both come
    // down to that bit.
    SETVESAMODE(0xC101);
    EXPECT_EQ(video[1000], 77);
    SETVESAMODE(0x4101);
    EXPECT_EQ(video[1000], 0);
}

TEST(SetMode, SetsTheBiosModeAndClearsTheScreen) {
    emulated::EmulatedPc& pc = startMachine();
    SETMODE(0x13);
    EXPECT_EQ(pc.memory().bdaByte(0x49), 0x13);
    SETMODE(7);
    EXPECT_EQ(GETMODE(), 7);
    SETMODE(3);
    uint8_t ch = 0, attribute = 0;
    // Row 24, column 79 is the last cell of the 80 x 25 screen, counted from zero, so the clearing
    // must reach the end.
    qv_machine_text_cell(24, 79, &ch, &attribute);
    EXPECT_EQ(ch, ' ');
    EXPECT_EQ(attribute, 0x07);
}

TEST(SetParams, RecordsTheSizeAndResetsTheClipRectangle) {
    startMachine();
    // Makes the logical size differ from 640 x 480, so SETPARAMS has something to replace; the two
    // clip values below serve the same purpose.
    SETVIRTUAL(1024, 768, 0);
    state().clipX1 = 5;
    state().clipY2 = 9;
    SETPARAMS(640, 480);
    const LibraryState& s = state();
    EXPECT_EQ(s.logicalWidth, 640);
    EXPECT_EQ(s.logicalHeight, 480);
    EXPECT_EQ(s.screenWidth, 640);
    EXPECT_EQ(s.screenHeight, 480);
    EXPECT_EQ(s.clipX1, 0);
    EXPECT_EQ(s.clipY1, 0);
    // The far clip edges are the width and height themselves, 640 and 480, not 639 and 479.
    EXPECT_EQ(s.clipX2, 640);
    EXPECT_EQ(s.clipY2, 480);
}

// A host that has no conventional memory left.
class NoDosMemory : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    // An empty DosBlock stands for a failed allocation.
    DosBlock dpmiAllocateDosMemory(uint16_t) override { return {}; }
};

TEST(TransferBlock, WithoutConventionalMemoryTheFirmwareIsNotReached) {
    NoDosMemory& host = startRecordedMachine<NoDosMemory>();
    QV_MODE_INFO* info = GETMODEINFO(0x101);
    // The caller still gets a block it can read, filled with zeros; GETVBEVER, which has no such
    // answer to give, ends the program.
    EXPECT_EQ(info->x_resolution, 0);
    EXPECT_EQ(state().physBase, 0u);
    EXPECT_TRUE(host.callsOf("dpmi0300").empty());
    EXPECT_THROW(GETVBEVER(), ProgramEnded);
}

// The issue of many queries: 2,304 blocks of 256 bytes would fill the
// conventional memory. One transfer block serves them all, and each mode
// number keeps a result block of its own.
TEST(TransferBlock, ThousandsOfQueriesTakeOneBlockAndNoResultChangesItsMode) {
    RecordingPlatform& rec = startRecordedMachine();
    QV_MODE_INFO* last = nullptr;
    for (int i = 0; i < 3000; ++i) {
        last = GETMODEINFO(0x101);
        GETVBEVER();
    }
    // 6,000 queries, one allocation: the transfer block is reused for both kinds.
    EXPECT_EQ(rec.callsOf("dpmi0100").size(), 1u);
    // The query inside this check also moves the state to mode 105h, which is why the line length
    // below is 1024 while the block of 101h keeps 640.
    EXPECT_NE(GETMODEINFO(0x105), last);
    EXPECT_EQ(last->x_resolution, 640);
    EXPECT_EQ(last->y_resolution, 480);
    EXPECT_EQ(state().bytesPerLine, 1024u);
    // The client's own conventional memory is all there.
    EXPECT_TRUE(platform().dpmiAllocateDosMemory(0x8000).ok);
}

TEST(TransferBlock, EveryModeNumberKeepsItsOwnResult) {
    startMachine();
    QV_MODE_INFO* first = GETMODEINFO(0x101);
    // Runs through 4,096 mode numbers, 101h among them, so its block is refreshed once on the way
    // and must stay at the same address.
    for (uint32_t mode = 0; mode < 0x1000; ++mode) GETMODEINFO(static_cast<uint16_t>(mode));
    EXPECT_EQ(first->x_resolution, 640);
    EXPECT_EQ(GETMODEINFO(0x101), first);
    // A mode the firmware does not know reads zeros, not an earlier answer.
    GETMODEINFO(0x105);
    // Mode 105h has just left a real answer in the transfer block; stale bytes from it would show
    // up in this result.
    const auto* unknown = reinterpret_cast<const uint8_t*>(GETMODEINFO(0x17F));
    EXPECT_TRUE(std::all_of(unknown, unknown + 256, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(state().bytesPerLine, 0u);
}

// A query of the same mode refreshes its block: after SETVIRTUAL it reports
// the new line length, through the pointer the first query returned.
TEST(TransferBlock, AQueryOfTheSameModeRefreshesItsBlock) {
    startMachine();
    QV_MODE_INFO* before = GETMODEINFO(0x103);
    SETVESAMODE(0x4103);
    SETPARAMS(800, 600);
    SETVIRTUAL(1024, 768, 0);
    QV_MODE_INFO* after = GETMODEINFO(0x103);
    EXPECT_EQ(after, before);
    // The line length was 800 at the first query; the old pointer shows 1024 because the block is
    // rewritten in place.
    EXPECT_EQ(before->bytes_per_scan_line, 1024);
    EXPECT_EQ(state().bytesPerLine, 1024u);
}

}  // namespace
}  // namespace quorvan
