// Real-mode interrupts as the 32-bit extender's programs issue them:
// __dpmi_int and DPMI 0300h with segments in the call structure reach DOS
// (21h, with DS:DX a real-mode address), the keyboard BIOS, the clock and
// the mouse driver.
#include <cstring>
#include <string>

#include "dos_machine_fixture.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/dpmi.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/farptr.h"
#include "quorvan/dos/sys/movedata.h"

namespace quorvan::dostest {
namespace {

// `regs` through __dpmi_int, or through DPMI 0300h with the structure in a
// conventional-memory block (ES:EDI its selector:0).
using RealModeCall = int (*)(int vector, __dpmi_regs* regs);

int through0300h(int vector, __dpmi_regs* regs) {
    int selector = 0;
    if (__dpmi_allocate_dos_memory(4, &selector) < 0) return -1;
    for (unsigned i = 0; i < sizeof *regs; ++i) _farpokeb(static_cast<unsigned short>(selector), i, reinterpret_cast<unsigned char*>(regs)[i]);
    union REGS r = {};
    struct SREGS s = {};
    r.x.eax = 0x0300;
    r.x.ebx = static_cast<unsigned>(vector);
    r.x.edi = 0;
    s.es = static_cast<unsigned short>(selector);
    int386x(0x31, &r, &r, &s);
    for (unsigned i = 0; i < sizeof *regs; ++i) reinterpret_cast<unsigned char*>(regs)[i] = _farpeekb(static_cast<unsigned short>(selector), i);
    __dpmi_free_dos_memory(selector);
    return r.x.cflag ? -1 : 0;
}

TEST_F(DosMachine, DosAndTheBiosThroughRealModeCalls) {
    struct Path {
        const char* name;
        RealModeCall call;
    };
    const Path paths[] = {{"__dpmi_int", &__dpmi_int}, {"DPMI 0300h", &through0300h}};
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        SetUp();
        // 21h 09h and 40h: text at DS:DX, the transfer buffer's segment.
        const char text[] = "real mode$";
        dosmemput(text, sizeof text, __tb);
        __dpmi_regs r = {};
        r.h.ah = 0x09;
        r.x.ds = static_cast<unsigned short>(__tb >> 4);
        r.x.dx = static_cast<unsigned short>(__tb & 15);
        ASSERT_EQ(path.call(0x21, &r), 0);
        EXPECT_EQ(r.h.al, '$');
        r = {};
        r.h.ah = 0x40;
        r.x.bx = 1;
        r.x.cx = 4;
        r.x.ds = static_cast<unsigned short>(__tb >> 4);
        r.x.dx = static_cast<unsigned short>((__tb & 15) + 5);
        ASSERT_EQ(path.call(0x21, &r), 0);
        EXPECT_EQ(r.x.ax, 4);
        EXPECT_EQ(r.x.flags & 1, 0);
        EXPECT_EQ(row(0, 15), "real modemode  ");
        // 21h 30h: the version.
        r = {};
        r.h.ah = 0x30;
        ASSERT_EQ(path.call(0x21, &r), 0);
        EXPECT_EQ(r.h.al, 5);
        // 16h 01h: no key waiting, ZF set.
        r = {};
        r.h.ah = 0x01;
        ASSERT_EQ(path.call(0x16, &r), 0);
        EXPECT_NE(r.x.flags & 0x40, 0);
        qv_machine_push_key(0x1E61);
        r = {};
        r.h.ah = 0x00;
        ASSERT_EQ(path.call(0x16, &r), 0);
        EXPECT_EQ(r.x.ax, 0x1E61);
        // 1Ah 01h, then 00h: the tick count set and read back.
        r = {};
        r.h.ah = 0x01;
        r.x.cx = 0x0001;
        r.x.dx = 0x2345;
        ASSERT_EQ(path.call(0x1A, &r), 0);
        r = {};
        ASSERT_EQ(path.call(0x1A, &r), 0);
        EXPECT_GE(uint32_t{r.x.cx} << 16 | r.x.dx, 0x12345u);
        EXPECT_LT(uint32_t{r.x.cx} << 16 | r.x.dx, 0x12345u + 20);
        // 33h 00h: the driver is there.
        r = {};
        ASSERT_EQ(path.call(0x33, &r), 0);
        EXPECT_EQ(r.x.ax, 0xFFFF);
        EXPECT_EQ(r.x.bx, 3);
    }
}

}  // namespace
}  // namespace quorvan::dostest
