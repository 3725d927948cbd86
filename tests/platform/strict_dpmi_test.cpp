// The DPMI host's segment limits, lenient by default and strict as DPMI 0.9
// hosts are (QUORVAN_DPMI=strict).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

// Starts from the quiet test configuration, so that strict and lenient runs differ in this one
// setting.
emulated::MachineConfig configWith(bool strict) {
    emulated::MachineConfig config = testing::quietConfig();
    config.strictDpmi = strict;
    return config;
}

// From 1 MB up a descriptor counts its limit in 4 KB pages, so the low 12 bits of the limit read
// as ones. Lenient mode rounds 0x00140000 up to 0x00140FFF, while strict mode refuses it because
// those bits are not already set. 0x000FFFFF is the largest limit that still counts in bytes.
TEST(StrictDpmi, SegmentLimitsOfOneMegabyteAndMore) {
    struct Case {
        uint32_t limit;
        bool lenientOk, strictOk;
        uint32_t lenientLimit;  // what the descriptor holds afterwards
    };
    const Case cases[] = {
        {0x000FFFFF, true, true, 0x000FFFFF},  {0x00100000, true, false, 0x00100FFF},
        {0x00100FFF, true, true, 0x00100FFF},  {0x00140000, true, false, 0x00140FFF},
        {0x0013FFFF, true, true, 0x0013FFFF},  {0xFFFFFFFF, true, true, 0xFFFFFFFF},
        {0x0004B000, true, true, 0x0004B000},
    };
    for (bool strict : {false, true}) {
        EmulatedPc pc(configWith(strict));
        for (const Case& c : cases) {
            // A new selector for each case, so that the limit of 0 expected after a refusal cannot
            // be left over from an earlier row.
            uint16_t selector = pc.allocSelector(0);
            uint16_t error = 0;
            bool ok = pc.dpmi().setSegmentLimit(selector, c.limit, &error);
            bool expected = strict ? c.strictOk : c.lenientOk;
            EXPECT_EQ(ok, expected) << std::hex << c.limit << (strict ? " strict" : " lenient");
            if (ok) {
                // lenientLimit serves strict mode too: the limits accepted there need no rounding,
                // so both modes store the same value.
                EXPECT_EQ(pc.dpmi().descriptors().find(selector)->limit, c.lenientLimit);
            } else {
                EXPECT_EQ(error, emulated::kDpmiInvalidValue);
                EXPECT_EQ(pc.dpmi().descriptors().find(selector)->limit, 0u) << "a refused limit changes nothing";
            }
        }
        uint16_t error = 0;
        // The limit of 100 is valid in both modes, so the error must come from the selector.
        EXPECT_FALSE(pc.dpmi().setSegmentLimit(0x1234, 100, &error));
        EXPECT_EQ(error, emulated::kDpmiInvalidSelector);
    }
}

// Both screen sizes are also limits in the table above: 640 * 480 is 0x4B000, which both modes
// accept, and 1280 * 1024 is 0x140000, which strict mode refuses.
TEST(StrictDpmi, ScreensOfOneMegabyteOrMoreGetNoLimitFromCreateVseg) {
    struct Case {
        uint16_t mode;
        int16_t width, height;
    };
    for (bool strict : {false, true}) {
        for (Case c : {Case{0x101, 640, 480}, Case{0x107, 1280, 1024}}) {
            testing::startMachine(configWith(strict));
            // Bit 14 asks VBE for the linear frame buffer; GETMODEINFO takes the mode number
            // without it.
            SETVESAMODE(static_cast<uint16_t>(c.mode | 0x4000));
            GETMODEINFO(c.mode);
            SETPARAMS(c.width, c.height);
            uint16_t selector = CREATEVSEG();
            uint32_t size = uint32_t(c.width) * uint32_t(c.height);
            // A limit is the last valid offset, so a selector whose limit stays 0 still spans one
            // byte.
            bool refused = strict && size >= 0x100000;
            // The mapping ends where the screen does; a refused limit leaves the
            // selector its first byte only.
            EXPECT_EQ(qv_machine_selector_size(selector), refused ? 1u : size) << c.mode << " " << strict;
        }
    }
}

TEST(StrictDpmi, SettingFromTheEnvironment) {
    struct Case {
        const char* value;
        bool strict;
        bool complaint;
    };
    // The match is case-sensitive. An empty value gives the lenient default silently, while an
    // unknown one gives the same default with a complaint.
    const Case cases[] = {{"strict", true, false}, {"lenient", false, false}, {"", false, false},
                          {"STRICT", false, true}, {"0.9", false, true}};
    for (const Case& c : cases) {
        setenv("QUORVAN_DPMI", c.value, 1);
        char text[512] = {};
        // The stream gets one byte less than the zeroed buffer, so the text stays terminated
        // however much is written.
        std::FILE* errors = fmemopen(text, sizeof text - 1, "w");
        emulated::MachineConfig config = emulated::configFromEnvironment(errors);
        // Closing flushes the stream, so `text` can be read only after this.
        std::fclose(errors);
        // Removed before the checks, so that the setting does not reach later tests in this
        // process.
        unsetenv("QUORVAN_DPMI");
        EXPECT_EQ(config.strictDpmi, c.strict) << c.value;
        std::string line = text;
        EXPECT_EQ(!line.empty(), c.complaint) << c.value;
        if (c.complaint) {
            EXPECT_NE(line.find("QUORVAN_DPMI"), std::string::npos);
            EXPECT_NE(line.find("lenient or strict"), std::string::npos);
        }
    }
}

// Sends the setting through the C interface and looks for it in two places: the configuration read
// back, and the DPMI host of the machine now running.
TEST(StrictDpmi, TheMachineInterfaceCarriesTheSetting) {
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    EXPECT_EQ(config.strict_dpmi, 0);
    config.echo_console = 0;
    config.strict_dpmi = 1;
    // An assertion, since the checks below mean nothing unless the machine restarted with this
    // configuration.
    ASSERT_EQ(qv_machine_restart(&config), 1);
    QV_MACHINE_CONFIG now{};
    ASSERT_EQ(qv_machine_get_config(&now), 1);
    EXPECT_EQ(now.strict_dpmi, 1);
    EXPECT_TRUE(EmulatedPc::current()->dpmi().strict());
}

}  // namespace
}  // namespace quorvan
