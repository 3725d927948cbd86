// One union REGS for every dialect: each member name names the same register
// (DJGPP's x.ax, d.eax, x.cflag; Watcom's x.eax, w.ax, w.cflag; the
// real-mode compilers' x.ax, x.flags; everyone's h.al), and int86 and
// int386 carry them through the machine alike.
#include <cstring>
#include <string>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/i86.h"

namespace quorvan::dostest {
namespace {

struct Alias {
    const char* name;
    void (*write)(union REGS&);       // through one name
    bool (*read)(const union REGS&);  // seen through another
};

const Alias kAliases[] = {
    {"w.ax -> x.ax, h.al, h.ah, low x.eax", [](union REGS& r) { r.w.ax = 0x1234; },
     [](const union REGS& r) { return r.x.ax == 0x1234 && r.h.al == 0x34 && r.h.ah == 0x12 && (r.x.eax & 0xFFFF) == 0x1234; }},
    {"x.eax -> d.eax, w.ax, x.ax", [](union REGS& r) { r.x.eax = 0xCAFE4F02; },
     [](const union REGS& r) { return r.d.eax == 0xCAFE4F02 && r.w.ax == 0x4F02 && r.x.ax == 0x4F02; }},
    {"h.bh:h.bl -> x.bx, w.bx, d.ebx", [](union REGS& r) { r.h.bh = 0x41; r.h.bl = 0x01; },
     [](const union REGS& r) { return r.x.bx == 0x4101 && r.w.bx == 0x4101 && (r.d.ebx & 0xFFFF) == 0x4101; }},
    {"x.cx -> w.cx, h.cl, h.ch", [](union REGS& r) { r.x.cx = 0xBEEF; },
     [](const union REGS& r) { return r.w.cx == 0xBEEF && r.h.cl == 0xEF && r.h.ch == 0xBE; }},
    {"d.edx -> x.edx, x.dx, h.dl", [](union REGS& r) { r.d.edx = 0x00010203; },
     [](const union REGS& r) { return r.x.edx == 0x00010203 && r.x.dx == 0x0203 && r.h.dl == 0x03 && r.h.dh == 0x02; }},
    {"x.esi, x.edi -> w.si, w.di, x.si, x.di", [](union REGS& r) { r.x.esi = 0x11112222; r.x.edi = 0x33334444; },
     [](const union REGS& r) { return r.w.si == 0x2222 && r.w.di == 0x4444 && r.x.si == 0x2222 && r.x.di == 0x4444; }},
    {"x.cflag -> w.cflag, d.cflag", [](union REGS& r) { r.x.cflag = 1; },
     [](const union REGS& r) { return r.w.cflag == 1 && r.d.cflag == 1; }},
    {"x.flags -> w.flags, low d.eflags", [](union REGS& r) { r.x.flags = 0x0041; },
     [](const union REGS& r) { return r.w.flags == 0x0041 && (r.d.eflags & 0xFFFF) == 0x0041; }},
};

TEST(UnionRegs, EveryDialectsNamesAliasTheSameRegisters) {
    for (const Alias& a : kAliases) {
        union REGS r;
        std::memset(&r, 0, sizeof r);
        a.write(r);
        EXPECT_TRUE(a.read(r)) << a.name;
    }
    EXPECT_EQ(sizeof(union REGS), 36u) << "the same layout in 32- and 64-bit builds";
}

// int86 (real mode), int386 (flat) and the x forms, with each dialect's
// names: set mode 13h, then ask for the current mode (interrupt 10h 0Fh).
struct Call {
    const char* name;
    int (*setMode13)();
    int (*currentMode)();
};

const Call kCalls[] = {
    {"real mode: int86, h.ah/h.al",
     [] { union REGS r; r.h.ah = 0; r.h.al = 0x13; return int86(0x10, &r, &r); },
     [] { union REGS r; r.h.ah = 0x0F; int86(0x10, &r, &r); return int{r.h.al}; }},
    {"DJGPP: int86, x.ax",
     [] { union REGS r; r.x.ax = 0x0013; return int86(0x10, &r, &r); },
     [] { union REGS r; r.x.ax = 0x0F00; int86(0x10, &r, &r); return r.x.ax & 0xFF; }},
    {"Watcom: int386, x.eax / w.ax",
     [] { union REGS r; r.x.eax = 0x0013; return int386(0x10, &r, &r); },
     [] { union REGS r; r.w.ax = 0x0F00; int386(0x10, &r, &r); return r.w.ax & 0xFF; }},
    {"Watcom: int386x with segments",
     [] { union REGS r; struct SREGS s; segread(&s); r.x.eax = 0x0013; return int386x(0x10, &r, &r, &s); },
     [] { union REGS r; struct SREGS s; segread(&s); r.x.eax = 0x0F00; int386x(0x10, &r, &r, &s); return int{r.h.al}; }},
};

class Int86 : public DosMachine {};

TEST_F(Int86, EveryDialectSetsAndReadsTheMode) {
    for (const Call& c : kCalls) {
        SetUp();
        c.setMode13();
        QV_DISPLAY_STATE display;
        ASSERT_TRUE(qv_machine_display(&display));
        EXPECT_EQ(display.bios_mode, 0x13) << c.name;
        EXPECT_EQ(c.currentMode(), 0x13) << c.name;
    }
}

TEST_F(Int86, CarryIsCflagAndFlagsAfterTheCall) {
    union REGS r;
    std::memset(&r, 0, sizeof r);
    r.x.eax = 0x0100;   // DPMI 0100h: far more than conventional memory holds
    r.x.ebx = 0xFFFF;
    int386(0x31, &r, &r);
    EXPECT_EQ(r.x.cflag, 1u);
    EXPECT_EQ(r.w.cflag, 1u);
    EXPECT_EQ(r.x.flags & 1, 1);
    EXPECT_EQ(r.w.ax, 0x0008) << "insufficient memory";
    r.x.eax = 0x0100;
    r.x.ebx = 1;
    int386(0x31, &r, &r);
    EXPECT_EQ(r.x.cflag, 0u);
    EXPECT_EQ(r.x.flags & 1, 0);
}

// A flat program's real-mode call structure lies in its own memory: DPMI
// 0300h with ES = its data selector reaches it.
TEST_F(Int86, RealModeCallStructureInTheProgramsOwnMemory) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "offsets in the program's selector are 32-bit pointers";
    unsigned char structure[50] = {};
    const unsigned int eax = 0x0013;
    std::memcpy(structure + 0x1C, &eax, 4);
    union REGS r;
    struct SREGS s;
    std::memset(&r, 0, sizeof r);
    segread(&s);
    r.x.eax = 0x0300;
    r.x.ebx = 0x10;
    s.es = FP_SEG(structure);
    r.x.edi = FP_OFF(structure);
    int386x(0x31, &r, &r, &s);
    EXPECT_EQ(r.x.cflag, 0u);
    QV_DISPLAY_STATE display;
    qv_machine_display(&display);
    EXPECT_EQ(display.bios_mode, 0x13);
}

}  // namespace
}  // namespace quorvan::dostest
