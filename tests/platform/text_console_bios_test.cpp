// Interrupt 10h's text functions on the emulated text screen: cursor,
// scrolling windows, characters with and without attributes, teletype; the
// screen they leave as a golden picture.
#include <gtest/gtest.h>

#include <string>

#include "support/golden_picture.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

void int10(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0, QV_REGS* out = nullptr) {
    QV_REGS r{};
    r.x.eax = eax;
    r.x.ebx = ebx;
    r.x.ecx = ecx;
    r.x.edx = edx;
    qv_machine_int86(0x10, &r);
    if (out) *out = r;
}

std::string cells(int row, int column, int count, std::string* attributes = nullptr) {
    std::string text;
    for (int c = column; c < column + count; ++c) {
        uint8_t character = 0, attribute = 0;
        qv_machine_text_cell(row, c, &character, &attribute);
        text += static_cast<char>(character);
        if (attributes) *attributes += static_cast<char>(attribute);
    }
    return text;
}

void teletype(const char* text) {
    for (; *text; ++text) int10(0x0E00 | static_cast<uint8_t>(*text));
}

TEST(TextConsoleBios, CursorCharactersAndTeletype) {
    testing::startMachine();
    int10(0x0200, 0, 0, 0x0A05);  // row 10, column 5
    QV_REGS r{};
    int10(0x0300, 0, 0, 0, &r);
    EXPECT_EQ(r.x.edx & 0xFFFF, 0x0A05u);
    int10(0x0900 | 'X', 0x1E, 3);  // three yellow-on-blue X, the cursor stays
    int10(0x0A00 | 'y', 0x00, 2);  // two y, attributes kept
    std::string attributes;
    EXPECT_EQ(cells(10, 5, 4, &attributes), "yyX ");
    EXPECT_EQ(attributes, std::string("\x1E\x1E\x1E\x07", 4));
    int10(0x0300, 0, 0, 0, &r);
    EXPECT_EQ(r.x.edx & 0xFFFF, 0x0A05u);
    teletype("ab\bc\r\nd");
    EXPECT_EQ(cells(10, 5, 3), "acX");
    EXPECT_EQ(cells(11, 0, 2), "d ");
    int10(0x0300, 0, 0, 0, &r);
    EXPECT_EQ(r.x.edx & 0xFFFF, 0x0B01u);
}

TEST(TextConsoleBios, ScrollingAWindowMovesOnlyItsCells) {
    struct Case {
        const char* name;
        uint32_t function;  // AH 06h up, 07h down; AL lines
        std::string rows[4];
    };
    const Case cases[] = {
        {"up 1", 0x0601, {"0000", "0BB0", "0CC0", "0  0"}},
        {"down 1", 0x0701, {"0000", "0  0", "0AA0", "0BB0"}},
        {"up 0 clears", 0x0600, {"0000", "0  0", "0  0", "0  0"}},
        {"down more than its height clears", 0x0709, {"0000", "0  0", "0  0", "0  0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::startMachine();
        const char* fill[4] = {"0000", "0AA0", "0BB0", "0CC0"};
        for (int row = 0; row < 4; ++row) {
            int10(0x0200, 0, 0, static_cast<uint32_t>(row << 8));
            teletype(fill[row]);
        }
        // Rows 1-3, columns 1-2, filled with attribute 4Fh.
        int10(c.function, 0x4F00, 0x0101, 0x0302);
        for (int row = 0; row < 4; ++row) EXPECT_EQ(cells(row, 0, 4), c.rows[row]) << "row " << row;
        std::string attributes;
        cells(3, 1, 1, &attributes);
        if (c.rows[3][1] == ' ') {
            EXPECT_EQ(attributes, "\x4F");
        }
    }
}

TEST(TextConsoleBios, GraphicsModesLeaveTheTextFunctionsToTheVideoBios) {
    testing::startMachine();
    int10(0x0013);
    teletype("no text");
    int10(0x0003);
    EXPECT_EQ(cells(0, 0, 7), "       ");
}

TEST(TextConsoleBios, TheScreenTheyLeave) {
    emulated::EmulatedPc& pc = testing::startMachineWithManualClock();  // the cursor in its shown phase
    int10(0x0600, 0x1700, 0x0000, 0x184F);  // whole screen white on blue
    int10(0x0200, 0, 0, 0x0000);
    teletype("Modes:\r\n");
    for (const char* line : {"  0100h  640 x 400 x 256\r\n", "  0101h  640 x 480 x 256\r\n",
                             "  0103h  800 x 600 x 256\r\n"}) {
        teletype(line);
    }
    int10(0x0200, 0, 0, 0x0500);
    int10(0x0900 | '*', 0x4E, 20);  // a yellow-on-red bar
    int10(0x0600, 0x7000, 0x1428, 0x184F);  // a grey window in the corner
    std::string problem = testing::compareWithGolden(pc, "text-bios-functions");
    EXPECT_TRUE(problem.empty()) << problem;
}

}  // namespace
}  // namespace quorvan
