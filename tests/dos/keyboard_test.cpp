// kbhit and getch over the BIOS keyboard buffer: characters as they are,
// keys without one (function keys, arrows, grey keys) as 0 and then the scan
// code, getkey as 100h + scan code, ungetch.
#include <vector>

#include "dos_machine_fixture.h"
#include "quorvan/dos/conio.h"
#include "quorvan/dos/pc.h"

namespace quorvan::dostest {
namespace {

class Keyboard : public DosMachine {};

TEST_F(Keyboard, GetchGivesExtendedKeysAsZeroThenTheScanCode) {
    struct Case {
        const char* name;
        uint16_t key;  // as the BIOS buffer holds it: scan code, character
        std::vector<int> getch;
        int getkey;
    };
    const Case cases[] = {
        {"a", 0x1E61, {'a'}, 'a'},
        {"Enter", 0x1C0D, {13}, 13},
        {"Escape", 0x011B, {27}, 27},
        {"F1", 0x3B00, {0, 0x3B}, 0x13B},
        {"F12", 0x8600, {0, 0x86}, 0x186},
        {"grey up arrow", 0x48E0, {0, 0x48}, 0x148},
        {"Alt+X", 0x2D00, {0, 0x2D}, 0x12D},
        {"keypad /", 0xE02F, {'/'}, '/'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(kbhit());
        qv_machine_push_key(c.key);
        EXPECT_TRUE(kbhit());
        std::vector<int> got;
        for (size_t i = 0; i < c.getch.size(); ++i) {
            got.push_back(getch());
            if (i + 1 < c.getch.size()) {
                EXPECT_TRUE(kbhit()) << "the scan code still waits";
            }
        }
        EXPECT_EQ(got, c.getch);
        EXPECT_FALSE(kbhit());
        qv_machine_push_key(c.key);
        EXPECT_EQ(getkey(), c.getkey);
    }
}

TEST_F(Keyboard, UngetchComesBackFirst) {
    qv_machine_push_key(0x1E61);
    EXPECT_EQ(ungetch('z'), 'z');
    EXPECT_EQ(ungetch('y'), -1) << "one character at a time";
    EXPECT_TRUE(kbhit());
    EXPECT_EQ(getch(), 'z');
    EXPECT_EQ(getch(), 'a');
}

TEST_F(Keyboard, HeadlessGetchOfAnEmptyBufferReturnsAtOnce) {
    EXPECT_EQ(getch(), 0);
    EXPECT_FALSE(kbhit());
}

}  // namespace
}  // namespace quorvan::dostest
