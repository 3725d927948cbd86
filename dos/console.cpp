// The keyboard and text output of conio.h and pc.h, delay, the speaker and
// the interrupt flag.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dos/dos_machine.h"
#include "quorvan/dos/conio.h"
#include "quorvan/dos/pc.h"

namespace {

// A byte getch gives before asking the keyboard again: the scan code of an
// extended key, or what ungetch put back; -1 for none.
int g_pending = -1;

constexpr uint32_t kZeroFlag = 0x40;

// Interrupt 16h 10h: AX = scan code and character, 0000h where none can come.
uint16_t readKey() {
    QV_REGS r{};
    r.x.eax = 0x1000;
    qv_machine_int86(0x16, &r);
    return static_cast<uint16_t>(r.x.eax);
}

bool extended(uint16_t key) {
    const auto character = static_cast<uint8_t>(key);
    return key > 0xFF && (character == 0x00 || character == 0xE0);
}

void dpmiFunction(uint16_t function) {
    QV_REGS r{};
    r.x.eax = function;
    quorvan::dos::dpmi(r);
}

}  // namespace

extern "C" {

int kbhit(void) {
    if (g_pending >= 0) return 1;
    QV_REGS r{};
    r.x.eax = 0x1100;
    qv_machine_int86(0x16, &r);
    return (r.x.flags & kZeroFlag) == 0;
}

int getch(void) {
    if (g_pending >= 0) {
        const int key = g_pending;
        g_pending = -1;
        return key;
    }
    const uint16_t key = readKey();
    if (extended(key)) {
        g_pending = key >> 8;
        return 0;
    }
    return key & 0xFF;
}

int getche(void) {
    const int key = getch();
    if (key != 0) putch(key);
    return key;
}

int ungetch(int character) {
    if (g_pending >= 0) return EOF;
    g_pending = character & 0xFF;
    return g_pending;
}

int getkey(void) {
    const uint16_t key = readKey();
    return extended(key) ? 0x100 + (key >> 8) : key & 0xFF;
}

int putch(int character) {
    const char byte = static_cast<char>(character);
    qv_machine_console_write(&byte, 1);
    return character & 0xFF;
}

int cputs(const char* text) {
    qv_machine_console_write(text, std::char_traits<char>::length(text));
    return 0;
}

int cprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    // malloc, not std::string: the library needs no C++ run-time, so that C
    // programs link it with the C compiler.
    char* text = length > 0 ? static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1)) : nullptr;
    if (text) {
        std::vsnprintf(text, static_cast<size_t>(length) + 1, format, again);
        qv_machine_console_write(text, static_cast<size_t>(length));
        std::free(text);
    }
    va_end(again);
    return length;
}

// The emulated clock, with the program's interrupt handlers running as
// their ticks come.
void delay(unsigned milliseconds) { qv_machine_delay(milliseconds); }

// Timer 2 at 1193182 / frequency Hz, gated to the speaker by port 61h bits 0
// and 1.
void sound(int frequency) {
    if (frequency <= 18) return nosound();
    const unsigned divisor = 1193182u / static_cast<unsigned>(frequency);
    outportb(0x43, 0xB6);
    outportb(0x42, static_cast<unsigned char>(divisor));
    outportb(0x42, static_cast<unsigned char>(divisor >> 8));
    outportb(0x61, static_cast<unsigned char>(inportb(0x61) | 3));
}

void nosound(void) { outportb(0x61, static_cast<unsigned char>(inportb(0x61) & ~3)); }

void _disable(void) { dpmiFunction(0x0900); }
void _enable(void) { dpmiFunction(0x0901); }
void disable(void) { _disable(); }
void enable(void) { _enable(); }

}  // extern "C"
