// Interrupt 21h as a DOS-extender program calls it through int386/intdos:
// console output onto the emulated text screen (and, copied, standard
// output), keyboard input through the BIOS, the program's interrupt
// vectors, date, time, the DOS version, program end. Functions not here go
// on to the machine, which reports them once as unsupported.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "dos/dos_machine.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/sys/segments.h"

namespace quorvan::dos {

namespace {

constexpr uint32_t kCarry = 0x01;
constexpr uint32_t kZero = 0x40;

// The DOS version function 30h reports: 5.00, the last version before the
// DOS extenders' programs began to ask for more.
constexpr uint8_t kDosMajor = 5;
constexpr uint8_t kDosMinor = 0;

uint8_t al(const QV_REGS& r) { return static_cast<uint8_t>(r.x.eax); }
uint8_t ah(const QV_REGS& r) { return static_cast<uint8_t>(r.x.eax >> 8); }
void setAl(QV_REGS& r, uint8_t value) { r.x.eax = (r.x.eax & 0xFFFFFF00u) | value; }
void setAx(QV_REGS& r, uint16_t value) { r.x.eax = (r.x.eax & 0xFFFF0000u) | value; }
void succeed(QV_REGS& r) { r.x.flags &= ~kCarry; }
void fail(QV_REGS& r, uint16_t error) {
    setAx(r, error);
    r.x.flags |= kCarry;
}

void output(const void* bytes, size_t count) { qv_machine_console_write(bytes, count); }

// Interrupt 16h 01h: whether a key waits.
bool keyWaiting() {
    QV_REGS r{};
    r.x.eax = 0x0100;
    qv_machine_int86(0x16, &r);
    return (r.x.flags & kZero) == 0;
}

// Interrupt 16h 00h: the next key's character (0 for keys without one, whose
// scan code the next read gives, as DOS does).
int g_pendingScan = -1;
uint64_t g_pendingMachine = 0;
uint8_t readCharacter() {
    if (g_pendingMachine != qv_machine_generation()) {  // a scan code of an earlier machine
        g_pendingMachine = qv_machine_generation();
        g_pendingScan = -1;
    }
    if (g_pendingScan >= 0) {
        const auto scan = static_cast<uint8_t>(g_pendingScan);
        g_pendingScan = -1;
        return scan;
    }
    QV_REGS r{};
    r.x.eax = 0x0000;
    qv_machine_int86(0x16, &r);
    const auto character = static_cast<uint8_t>(r.x.eax);
    if (character == 0 && (r.x.eax & 0xFF00) != 0) g_pendingScan = static_cast<int>((r.x.eax >> 8) & 0xFF);
    return character;
}

// 25h and 35h pass a handler as DS:EDX and ES:EBX. In a 32-bit program the
// offset is the function's address; a 64-bit one cannot fit it, so there it
// is a number this table gives out (get it from 35h to set it back).
std::array<__qv_dos_handler, 256> g_handlers{};

uint32_t handlerNumber(__qv_dos_handler handler) {
    if constexpr (sizeof(void*) == 4) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler));
    } else {
        for (uint32_t i = 0; i < g_handlers.size(); ++i) {
            if (g_handlers[i] == handler) return i + 1;
            if (!g_handlers[i]) {
                g_handlers[i] = handler;
                return i + 1;
            }
        }
        return 0;
    }
}

__qv_dos_handler handlerAt(uint32_t number) {
    if constexpr (sizeof(void*) == 4) {
        return reinterpret_cast<__qv_dos_handler>(static_cast<uintptr_t>(number));
    } else {
        return number >= 1 && number <= g_handlers.size() ? g_handlers[number - 1] : nullptr;
    }
}

void date(QV_REGS& r) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    r.x.ecx = (r.x.ecx & 0xFFFF0000u) | static_cast<uint16_t>(local.tm_year + 1900);
    r.x.edx = (r.x.edx & 0xFFFF0000u) | static_cast<uint32_t>((local.tm_mon + 1) << 8 | local.tm_mday);
    setAl(r, static_cast<uint8_t>(local.tm_wday));
}

void time(QV_REGS& r) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    r.x.ecx = (r.x.ecx & 0xFFFF0000u) | static_cast<uint32_t>(local.tm_hour << 8 | local.tm_min);
    r.x.edx = (r.x.edx & 0xFFFF0000u) | static_cast<uint32_t>(local.tm_sec << 8 | now.tv_nsec / 10000000);
}

void keyboardFunction(QV_REGS& r, uint8_t function);

// `size` bytes at DS:EDX + `skip`: DS a selector, or in real mode a segment
// with DX its offset, reached through the selector of all linear memory.
const uint8_t* dataAt(const QV_REGS& r, bool realMode, uint32_t skip, uint32_t size) {
    if (!realMode) return farAddress(r.x.ds, r.x.edx + skip, size);
    const uint32_t linear = (uint32_t{r.x.ds} << 4) + (r.x.edx & 0xFFFF) + skip;
    return farAddress(machine().linearSelector, linear, size);
}

}  // namespace

void dosInterrupt(QV_REGS& r, bool realMode) {
    const uint8_t function = ah(r);
    switch (function) {
        case 0x01:
        case 0x06:
        case 0x07:
        case 0x08:
        case 0x0B:
            keyboardFunction(r, function);
            return;
        case 0x02: {
            const auto character = static_cast<char>(r.x.edx);
            output(&character, 1);
            setAl(r, static_cast<uint8_t>(character));
            return;
        }
        case 0x09: {
            // DS:EDX: text up to '$', read byte by byte through the selector.
            uint32_t length = 0;
            while (*dataAt(r, realMode, length, 1) != '$') ++length;
            if (length) output(dataAt(r, realMode, 0, length), length);
            setAl(r, '$');
            return;
        }
        case 0x0C: {
            // Empty the type-ahead buffer, then input function AL.
            while (keyWaiting()) readCharacter();
            g_pendingScan = -1;
            const uint8_t input = al(r);
            if (input == 0x01 || input == 0x06 || input == 0x07 || input == 0x08) keyboardFunction(r, input);
            return;
        }
        case 0x25:
            _dos_setvect(al(r), handlerAt(r.x.edx));
            return;
        case 0x2A:
            date(r);
            return;
        case 0x2C:
            time(r);
            return;
        case 0x30:
            setAx(r, static_cast<uint16_t>(kDosMinor << 8 | kDosMajor));
            r.x.ebx &= 0xFFFF0000u;  // OEM 00h, no serial number
            r.x.ecx &= 0xFFFF0000u;
            return;
        case 0x35:
            r.x.es = _my_cs();
            r.x.ebx = handlerNumber(_dos_getvect(al(r)));
            return;
        case 0x40: {
            const uint16_t handle = static_cast<uint16_t>(r.x.ebx);
            const uint32_t count = r.x.ecx & 0xFFFF;
            if (handle != 1 && handle != 2) {
                fail(r, 0x0006);  // invalid handle
                return;
            }
            if (count) output(dataAt(r, realMode, 0, count), count);
            setAx(r, static_cast<uint16_t>(count));
            succeed(r);
            return;
        }
        case 0x4C:
            std::fflush(stdout);
            std::exit(al(r));
        default:
            qv_machine_int86(0x21, &r);
            return;
    }
}

namespace {

void keyboardFunction(QV_REGS& r, uint8_t function) {
    switch (function) {
        case 0x01: {
            const uint8_t character = readCharacter();
            if (character) output(&character, 1);
            setAl(r, character);
            return;
        }
        case 0x06:
            if (static_cast<uint8_t>(r.x.edx) != 0xFF) {
                const auto character = static_cast<char>(r.x.edx);
                output(&character, 1);
                setAl(r, static_cast<uint8_t>(character));
                return;
            }
            if (g_pendingScan < 0 && !keyWaiting()) {
                setAl(r, 0);
                r.x.flags |= kZero;
                return;
            }
            setAl(r, readCharacter());
            r.x.flags &= ~kZero;
            return;
        case 0x07:
        case 0x08:
            setAl(r, readCharacter());
            return;
        case 0x0B:
            setAl(r, g_pendingScan >= 0 || keyWaiting() ? 0xFF : 0x00);
            return;
        default:
            return;
    }
}

}  // namespace

}  // namespace quorvan::dos
