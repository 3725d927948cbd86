// Mapping the frame buffer and the drawing selector.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using testing::ProgramEnded;
using testing::startMachine;
using testing::startRecordedMachine;

void setUpMode(uint16_t mode, int16_t width, int16_t height) {
    SETVESAMODE(static_cast<uint16_t>(mode | 0x4000));
    GETMODEINFO(mode);
    SETPARAMS(width, height);
}

TEST(CreateVSeg, MapsTheLogicalScreen) {
    struct Case {
        const char* name;
        int16_t virtualWidth, virtualHeight;  // 0: no SETVIRTUAL
        uint32_t size;
    };
    const Case cases[] = {{"640 x 480", 0, 0, 307200}, {"virtual 1024 x 768", 1024, 768, 786432}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        setUpMode(0x101, 640, 480);
        if (c.virtualWidth) SETVIRTUAL(c.virtualWidth, c.virtualHeight, 0);
        uint16_t selector = CREATEVSEG();
        const LibraryState& s = state();
        EXPECT_EQ(s.videoSize, c.size);
        EXPECT_EQ(s.videoSelector, selector);
        EXPECT_EQ(GETVSEG(), selector);
        uint32_t base = 0, limit = 0;
        ASSERT_TRUE(qv_machine_selector_info(selector, &base, &limit));
        EXPECT_EQ(base, s.linearBase);
        EXPECT_NE(base, s.physBase);
        EXPECT_EQ(limit, c.size);
        // The limit reaches offset `size`; the host maps whole pages of video
        // memory and the last of them ends at offset size - 1.
        std::span<uint8_t> memory = platform().resolveSelector(selector);
        ASSERT_EQ(memory.size(), c.size);
        EXPECT_EQ(memory.data(), qv_machine_video_memory(nullptr));
    }
}

TEST(CreateVSeg, CallsTheHostInOrder) {
    RecordingPlatform& rec = startRecordedMachine();
    setUpMode(0x101, 640, 480);
    rec.calls().clear();
    CREATEVSEG();
    std::vector<std::string> ops;
    for (const PlatformCall& c : rec.calls()) ops.push_back(c.operation);
    EXPECT_EQ(ops, (std::vector<std::string>{"AllocSelector", "cli", "dpmi0800", "SetSelectorBase", "dpmi0008", "sti"}));
    EXPECT_EQ(rec.callsOf("AllocSelector")[0].a, 0u);
    EXPECT_EQ(rec.callsOf("dpmi0800")[0].a, 0xE0000000u);
    EXPECT_EQ(rec.callsOf("dpmi0800")[0].b, 307200u);
    EXPECT_EQ(rec.callsOf("dpmi0008")[0].b, 307200u);
}

TEST(CreateVSeg, EverySelectorStaysUsable) {
    startMachine();
    setUpMode(0x101, 640, 480);
    uint16_t first = CREATEVSEG();
    uint16_t second = CREATEVSEG();
    ASSERT_NE(first, second);
    EXPECT_EQ(GETVSEG(), second);
    std::span<uint8_t> a = platform().resolveSelector(first);
    std::span<uint8_t> b = platform().resolveSelector(second);
    ASSERT_EQ(a.size(), 307200u);
    ASSERT_EQ(b.size(), 307200u);
    a[1234] = 9;
    EXPECT_EQ(b[1234], 9);  // two mappings of one frame buffer
    EXPECT_EQ(qv_machine_video_memory(nullptr)[1234], 9);
}

// A kernel whose SetSelectorBase fails.
class BaseCannotBeSet : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    uint16_t setSelectorBase(uint16_t, uint32_t) override { return 0; }
};

TEST(CreateVSeg, OneBelWhenTheBaseCannotBeSet) {
    BaseCannotBeSet& host = startRecordedMachine<BaseCannotBeSet>();
    setUpMode(0x101, 640, 480);
    const std::span<const uint8_t> memory = testing::machineOf(host).memory().conventional;
    const std::vector<uint8_t> conventional(memory.begin(), memory.end());
    uint16_t selector = CREATEVSEG();
    EXPECT_EQ(testing::consoleText(testing::machineOf(host)), "\a");
    EXPECT_EQ(state().videoSize, 307200u);
    // A fresh selector has base 0: with the screen's size as its limit it
    // would cover conventional memory. Drawing goes nowhere instead.
    EXPECT_EQ(selector, 0);
    EXPECT_EQ(state().videoSelector, 0);
    EXPECT_EQ(host.callsOf("dpmi0008").size(), 0u);
    SETCOL(0xAB);
    CLEAR();
    EXPECT_TRUE(std::ranges::equal(testing::machineOf(host).memory().conventional, conventional));
}

TEST(CreateVSeg, PendingBreakEndsTheProgramAtTheBel) {
    BaseCannotBeSet& host = startRecordedMachine<BaseCannotBeSet>();
    testing::machineOf(host).console().pressCtrlBreak();
    setUpMode(0x101, 640, 480);
    try {
        CREATEVSEG();
        FAIL();
    } catch (const ProgramEnded& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(testing::consoleText(testing::machineOf(host)), "\a^C\r\n");
}

TEST(CreateVSeg, AFailedMappingGivesASelectorWithNoMemory) {
    struct Case {
        const char* name;
        int16_t width, height;
    };
    // Negative sizes make huge products; zero maps nothing.
    for (const Case& c : {Case{"negative", -640, 480}, Case{"empty", 0, 480}, Case{"larger than video memory", 32767, 32767}}) {
        startMachine();
        GETMODEINFO(0x101);
        SETPARAMS(c.width, c.height);
        uint16_t selector = CREATEVSEG();
        EXPECT_EQ(state().linearBase, 0xE0000000u) << c.name;
        EXPECT_TRUE(platform().resolveSelector(selector).empty()) << c.name;
    }
}

// Without a mapping of the frame buffer (no address from VBE 1.2, no mode
// information yet, a mode the firmware does not know) the video selector has
// no memory behind it: drawing changes nothing anywhere in the machine until
// a mapping succeeds.
TEST(CreateVSeg, DrawingAfterAFailedMappingTouchesNothing) {
    struct Case {
        const char* name;
        uint16_t vbeVersion;
        uint16_t infoMode;  // 0: no GETMODEINFO
    };
    const Case cases[] = {
        {"VBE 1.2 gives no frame-buffer address", 0x0102, 0x101},
        {"no mode information yet", 0x0200, 0},
        {"an unknown mode", 0x0200, 0x1FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emulated::MachineConfig config = testing::quietConfig();
        config.vbeVersion = c.vbeVersion;
        emulated::EmulatedPc& pc = startMachine(config);
        SETVESAMODE(0x4101);
        if (c.infoMode) GETMODEINFO(c.infoMode);
        SETPARAMS(640, 480);
        const std::vector<uint8_t> conventional(pc.memory().conventional.begin(), pc.memory().conventional.end());
        const std::vector<uint8_t> video(pc.memory().video.begin(), pc.memory().video.end());
        uint16_t selector = CREATEVSEG();
        EXPECT_EQ(selector, 0);
        EXPECT_EQ(GETVSEG(), 0);
        EXPECT_EQ(state().videoSize, 307200u);
        EXPECT_TRUE(platform().resolveSelector(GETVSEG()).empty());
        SETCOL(0xAB);
        CLEAR();
        BAR(0, 0, 639, 479);
        std::vector<uint8_t> image(4 + 16 * 16, 7);
        image[0] = 16;
        image[2] = 16;
        PUTIMAGE(0, 0, image.data());
        PUTSPR(0, 0, image.data());
        EXPECT_TRUE(std::ranges::equal(pc.memory().conventional, conventional));
        EXPECT_TRUE(std::ranges::equal(pc.memory().video, video));

        // A later mapping that succeeds draws again.
        GETMODEINFO(0x101);
        if (c.vbeVersion < 0x0200) continue;
        EXPECT_NE(CREATEVSEG(), 0);
        CLEAR();
        EXPECT_EQ(pc.memory().video[1234], 0xAB);
    }
}

TEST(SetVSeg, PointsDrawingElsewhereAndKeepsTheSize) {
    startMachine();
    setUpMode(0x101, 640, 480);
    CREATEVSEG();
    std::array<uint8_t, 100> buffer{};
    uint16_t mine = qv_machine_client_selector(buffer.data(), buffer.size());
    SETVSEG(mine);
    EXPECT_EQ(GETVSEG(), mine);
    EXPECT_EQ(state().videoSize, 307200u);
}

TEST(Selectors, ResolveToExactlyTheMemoryTheyCover) {
    startMachine();
    std::array<uint8_t, 300> buffer{};
    uint16_t whole = qv_machine_client_selector(buffer.data(), 256);
    std::span<uint8_t> w = platform().resolveSelector(whole);
    EXPECT_EQ(w.data(), buffer.data());
    EXPECT_EQ(w.size(), 256u);

    // A larger limit reaches no further than the buffer.
    ASSERT_TRUE(platform().dpmiSetSegmentLimit(whole, 100000));
    EXPECT_EQ(platform().resolveSelector(whole).size(), 256u);
    // A smaller one covers less.
    ASSERT_TRUE(platform().dpmiSetSegmentLimit(whole, 9));
    EXPECT_EQ(platform().resolveSelector(whole).size(), 10u);
    // A base inside the buffer starts there.
    uint32_t base = 0;
    qv_machine_selector_info(whole, &base, nullptr);
    platform().setSelectorBase(whole, base + 250);
    platform().dpmiSetSegmentLimit(whole, 100);
    std::span<uint8_t> tail = platform().resolveSelector(whole);
    EXPECT_EQ(tail.data(), buffer.data() + 250);
    EXPECT_EQ(tail.size(), 6u);
    // Between ranges of the linear address space there is nothing.
    platform().setSelectorBase(whole, base + 256);
    EXPECT_TRUE(platform().resolveSelector(whole).empty());
    // Unallocated selectors and the null selector resolve to nothing.
    EXPECT_TRUE(platform().resolveSelector(0).empty());
    EXPECT_TRUE(platform().resolveSelector(0x7FF7).empty());
    EXPECT_EQ(qv_machine_client_selector(buffer.data(), 0), 0);
}

TEST(Selectors, LimitsOfOneMegabyteAndMoreArePageGranular) {
    startMachine();
    uint16_t s = platform().allocSelector(0);
    platform().dpmiSetSegmentLimit(s, 0x100000);
    uint32_t limit = 0;
    qv_machine_selector_info(s, nullptr, &limit);
    EXPECT_EQ(limit, 0x100FFFu);
    platform().dpmiSetSegmentLimit(s, 0xFFFFF);
    qv_machine_selector_info(s, nullptr, &limit);
    EXPECT_EQ(limit, 0xFFFFFu);
    EXPECT_FALSE(platform().dpmiSetSegmentLimit(0x1234, 10));  // carry: no such selector
}

TEST(Selectors, LargeModesAreCoveredWhole) {
    startMachine();
    setUpMode(0x107, 1280, 1024);
    uint16_t selector = CREATEVSEG();
    EXPECT_EQ(state().videoSize, 1310720u);
    // Page-granular limit, cut where the mapping of video memory ends.
    EXPECT_EQ(platform().resolveSelector(selector).size(), 1310720u);
}

}  // namespace
}  // namespace quorvan
