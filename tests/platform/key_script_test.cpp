// The key script (QUORVAN_KEYS): its text, and its keys played at the
// program's own timer ticks, at the same count however far the clock moves
// between two safe points.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/emulated/machine_config.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using emulated::ManualTimeSource;
using emulated::ScriptedKey;

TEST(KeyScript, TextOfEntries) {
    struct Case {
        const char* text;
        bool valid;
        std::vector<ScriptedKey> keys;
    };
    // Ticks are read as decimal and scan codes as hex in either case, so "5:14d+" is tick 5, code
    // 0x14D. Blanks or a comma part the entries, equal ticks are allowed, and an empty text is a
    // valid script without keys.
    const Case cases[] = {
        {"10:4D+ 40:4D-", true, {{10, 0x4D, true}, {40, 0x4D, false}}},
        {"0:1+,0:1-", true, {{0, 0x01, true}, {0, 0x01, false}}},
        {" 5:14d+  ", true, {{5, 0x14D, true}}},
        {"", true, {}},
        {"5:4D", false, {}},       // no + or -
        {"5:0+", false, {}},       // no scan code 0
        {"5:180+", false, {}},     // beyond the E0 keys
        {"9:1+ 8:1-", false, {}},  // ticks going back
        {"-1:1+", false, {}},
        {"x:1+", false, {}},
        {"5:+", false, {}},
        {"5;1+", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto script = emulated::parseKeyScript(c.text);
        ASSERT_EQ(script.has_value(), c.valid);
        if (!script) continue;
        // The sizes must agree before the loop indexes the parsed script by the expected keys.
        ASSERT_EQ(script->size(), c.keys.size());
        for (size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ((*script)[i].tick, c.keys[i].tick);
            EXPECT_EQ((*script)[i].scanCode, c.keys[i].scanCode);
            EXPECT_EQ((*script)[i].pressed, c.keys[i].pressed);
        }
    }
}

int g_ticks = 0;
std::vector<std::pair<int, uint8_t>> g_seen;  // (tick, byte at port 60h)

void tick() { ++g_ticks; }
void key() {
    g_seen.emplace_back(g_ticks, qv_machine_inp(0x60));
    // End of interrupt to the interrupt controller, which otherwise holds back further keyboard
    // interrupts.
    qv_machine_outp(0x20, 0x20);
}

TEST(KeyScript, KeysComeAtTheProgramsTicksHoweverTheClockMoves) {
    for (const uint64_t stepMs : {1, 14, 55, 1000}) {
        SCOPED_TRACE(stepMs);
        emulated::MachineConfig config = testing::quietConfig();
        config.keyScript = *emulated::parseKeyScript("3:1E+ 3:1E- 5:14D+ 9:01+");
        auto source = std::make_unique<ManualTimeSource>();
        // The machine takes ownership of the source, so this plain pointer is kept to move the
        // clock afterwards.
        ManualTimeSource* time = source.get();
        restartLibrary(std::make_unique<EmulatedPc>(config, std::move(source)));
        g_ticks = 0;
        g_seen.clear();
        qv_machine_set_vector(0x09, &key);
        qv_machine_set_vector(0x08, &tick);
        for (int i = 0; i < 12; ++i) {
            time->advance(stepMs * 1000000);
            // The port read is the safe point at which interrupts that have come due reach the
            // handlers.
            qv_machine_inp(0x61);
        }
        // A release sets bit 7 of the code (1E becomes 9E), and 14D arrives as two bytes, E0 then
        // 4D, both within tick 5.
        const std::vector<std::pair<int, uint8_t>> expected = {{3, 0x1E}, {3, 0x9E}, {5, 0xE0}, {5, 0x4D}, {9, 0x01}};
        // Tick 9 needs about 9 * 55 = 495 ms. Twelve steps of 55 ms (660) or 1000 ms pass it and
        // must show every byte; steps of 1 ms (12) or 14 ms (168) end earlier, so what was seen
        // need only be the beginning of the list, possibly nothing.
        if (stepMs * 12 > 9 * 55) EXPECT_EQ(g_seen, expected);
        else EXPECT_TRUE(std::equal(g_seen.begin(), g_seen.end(), expected.begin()));
        qv_machine_set_vector(0x08, nullptr);
        qv_machine_set_vector(0x09, nullptr);
    }
}

}  // namespace
}  // namespace quorvan
