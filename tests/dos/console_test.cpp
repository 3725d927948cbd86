// Text output of conio.h reaches the emulated screen (not the host
// terminal), and the ports of every dialect reach the same registers.
#include <string>

#include "dos_machine_fixture.h"
#include "quorvan/dos/conio.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/pc.h"

namespace quorvan::dostest {
namespace {

class Console : public DosMachine {};

TEST_F(Console, PutchCputsAndCprintfWriteOnTheTextScreen) {
    putch('>');
    cputs(" mode list\r\n");
    // The return value counts the characters written: "14 modes," is 9, " first" 6 and " 0100" 5,
    // together 20.
    EXPECT_EQ(cprintf("%d modes, %s %04X", 14, "first", 0x100), 20);
    // Twelve cells for eleven characters: the last must still be blank, so the line end moved the
    // cursor without drawing anything.
    EXPECT_EQ(row(0, 12), "> mode list ");
    EXPECT_EQ(row(1, 24), "14 modes, first 0100    ");
}

// Each dialect's port calls, one DAC entry each: 3C8h index, 3C9h red,
// green, blue.
TEST_F(Console, EveryDialectsPortsReachTheDac) {
    struct Case {
        const char* name;
        void (*write)(unsigned index, unsigned red, unsigned green, unsigned blue);
    };
    const Case cases[] = {
        {"outportb", [](unsigned i, unsigned r, unsigned g, unsigned b) {
             outportb(0x3C8, static_cast<unsigned char>(i));
             outportb(0x3C9, static_cast<unsigned char>(r));
             outportb(0x3C9, static_cast<unsigned char>(g));
             outportb(0x3C9, static_cast<unsigned char>(b));
         }},
        {"outp", [](unsigned i, unsigned r, unsigned g, unsigned b) {
             outp(0x3C8, i);
             outp(0x3C9, r);
             outp(0x3C9, g);
             outp(0x3C9, b);
         }},
        {"outportw (index and red in one word)", [](unsigned i, unsigned r, unsigned g, unsigned b) {
             // A word written to a port puts its low byte there and its high byte on the next
             // port. With index 12 and red 1 the word is 010Ch: 0Ch goes to 3C8h, 01h to 3C9h.
             outportw(0x3C8, static_cast<unsigned short>(i | r << 8));
             outp(0x3C9, g);
             outp(0x3C9, b);
         }},
    };
    // Each dialect gets its own entry (10, 11, 12), so colours left by an earlier case cannot make
    // a later one pass.
    unsigned index = 10;
    for (const Case& c : cases) {
        c.write(index, 1, 2, 3);
        uint8_t rgb[3];
        ASSERT_TRUE(qv_machine_dac_entry(static_cast<uint8_t>(index), rgb));
        EXPECT_EQ(rgb[0], 1) << c.name;
        EXPECT_EQ(rgb[1], 2) << c.name;
        EXPECT_EQ(rgb[2], 3) << c.name;
        // 3C7h sets the index for reading; reads of 3C9h then give red, green and blue in turn.
        outp(0x3C7, index);
        EXPECT_EQ(inportb(0x3C9), 1) << c.name;
        EXPECT_EQ(inp(0x3C9), 2u) << c.name;
        ++index;
    }
}

TEST_F(Console, InterruptVectorsKeepWhatTheProgramSets) {
    // Static, so that the lambda needs no capture and still converts to a plain handler pointer.
    static int calls;
    calls = 0;
    auto mine = []() { ++calls; };
    __qv_dos_handler old = _dos_getvect(0x1C);
    ASSERT_NE(old, nullptr);
    _dos_setvect(0x1C, mine);
    EXPECT_EQ(_dos_getvect(0x1C), static_cast<__qv_dos_handler>(mine));
    EXPECT_EQ(getvect(0x1C), _dos_getvect(0x1C));
    // Chaining to the vector just set calls the handler directly, so the count is exact without
    // waiting for a timer tick.
    _chain_intr(_dos_getvect(0x1C));
    EXPECT_EQ(calls, 1);
    _dos_setvect(0x1C, old);
}

}  // namespace
}  // namespace quorvan::dostest
