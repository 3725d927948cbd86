// State after loading, the start-up sequence and unloading.
#include <gtest/gtest.h>

#include <cstring>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using testing::machineOf;
using testing::quietConfig;
using testing::startMachine;
using testing::startRecordedMachine;

// Checks the library's state record right after loading, the platform calls made on the way there,
// and what WEP and a restart do to it. Each test starts a machine of its own; where the calls
// matter, it is wrapped in a RecordingPlatform whose log is read after the start. Later tests
// first change the state through library calls, so that an unchanged or a fresh record means
// something.
TEST(Startup, StateAfterLoadIsZeroExceptTheStartupFields) {
    startMachine();
    LibraryState& s = state();
    EXPECT_EQ(s.fontCount, 0);
    EXPECT_EQ(s.charGap, 1);
    EXPECT_EQ(s.cursorVisible, 0);
    EXPECT_NE(s.colorCube, nullptr);
    EXPECT_NE(s.cursorSave, nullptr);
    EXPECT_NE(s.colorCube, s.cursorSave);

    // Every other byte of the record is zero.
    LibraryState expected;
    // memset also clears the padding between the fields, which memcmp compares too.
    std::memset(&expected, 0, sizeof expected);
    expected.charGap = 1;
    expected.colorCube = s.colorCube;
    expected.cursorSave = s.cursorSave;
    EXPECT_EQ(std::memcmp(&expected, &s, sizeof s), 0);
    EXPECT_EQ(s.clipX1 | s.clipY1 | s.clipX2 | s.clipY2, 0);
    EXPECT_EQ(s.currentFont, 0);
}

TEST(Startup, AllocatesTheCubeThenTheCursorBufferFromFixedGlobalMemory) {
    RecordingPlatform& rec = startRecordedMachine();
    std::vector<PlatformCall> calls;
    for (const PlatformCall& c : rec.calls()) {
        if (c.operation == "GlobalAlloc" || c.operation == "GlobalLock") calls.push_back(c);
    }
    // Stops the test when the number is wrong, because the lines below index the four calls.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].operation, "GlobalAlloc");
    EXPECT_EQ(calls[0].a, 0x0002u);
    EXPECT_EQ(calls[0].b, 4096u);
    EXPECT_EQ(calls[1].operation, "GlobalLock");
    EXPECT_EQ(calls[2].operation, "GlobalAlloc");
    EXPECT_EQ(calls[2].a, 0x0002u);
    EXPECT_EQ(calls[2].b, 1024u);
    EXPECT_EQ(calls[3].operation, "GlobalLock");
    // Both blocks are fully usable.
    std::memset(state().colorCube, 0xAB, kColorCubeSize);
    std::memset(state().cursorSave, 0xCD, kCursorSaveSize);
}

TEST(Startup, ConsoleStartSetsTextModeOnlyFromGraphicsModes) {
    struct Case {
        uint8_t powerOnMode;
        uint8_t modeAfterLoad;
        bool setsMode;
    };
    // Just 0x13 is a graphics mode here, so it alone costs one int10 call and ends as mode 3. The
    // text modes are left as they are, without a call.
    const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, false}, {3, 3, false}, {7, 7, false}, {0x13, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "power-on mode " << int(c.powerOnMode));
        emulated::MachineConfig config = quietConfig();
        config.biosMode = c.powerOnMode;
        RecordingPlatform& rec = startRecordedMachine(config);
        EXPECT_EQ(machineOf(rec).memory().bdaByte(0x49), c.modeAfterLoad);
        EXPECT_EQ(rec.callsOf("int10").size(), c.setsMode ? 1u : 0u);
        // The break handler is installed exactly once, whether or not the mode was changed.
        EXPECT_EQ(rec.callsOf("installBreakHandler").size(), 1u);
        EXPECT_EQ(rec.portAccesses().size(), 0u);
    }
}

TEST(Startup, WepReturnsOneAndChangesNothing) {
    emulated::EmulatedPc& pc = startMachine();
    // Moves the machine out of its start state, so that a reset done by WEP would show in the
    // comparisons.
    SETVESAMODE(0x4101);
    LibraryState before = state();
    QV_DISPLAY_STATE displayBefore{}, displayAfter{};
    qv_machine_display(&displayBefore);
    EXPECT_EQ(WEP(0), 1);
    qv_machine_display(&displayAfter);
    EXPECT_EQ(std::memcmp(&before, &state(), sizeof before), 0);
    EXPECT_EQ(std::memcmp(&displayBefore, &displayAfter, sizeof displayAfter), 0);
    EXPECT_TRUE(pc.console().output().empty());
}

TEST(Startup, RestartThroughTheMachineInterfaceStartsAfresh) {
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    config.echo_console = 0;
    config.bios_mode = 7;
    ASSERT_EQ(qv_machine_restart(&config), 1);
    // Makes the logical width non-zero; the 0 found after the second restart then proves that the
    // state was built anew.
    SETPARAMS(100, 100);
    ASSERT_EQ(qv_machine_restart(&config), 1);
    EXPECT_EQ(state().logicalWidth, 0);
    EXPECT_EQ(GETMODE(), 7);
    // A machine without video memory is refused: the restart returns 0 instead of 1.
    config.video_memory_mb = 0;
    EXPECT_EQ(qv_machine_restart(&config), 0);
}

}  // namespace
}  // namespace quorvan
