/*
 * Each method records its number before printing, so a repeat returns silently. The three records
 * are separate: vector 21h and port 21h each get their own line.
 */
#include "platform/emulated/unsupported_notices.h"

namespace quorvan::emulated {

void UnsupportedNotices::vector(uint8_t vector) {
    if (vectors_.test(vector)) return;
    vectors_.set(vector);
    std::fprintf(stream_, "QUORVAN: interrupt %02Xh is not emulated; the registers are left unchanged.\n", vector);
}

void UnsupportedNotices::dpmiFunction(uint16_t function) {
    // insert() reports false for a number already present, so one call both tests and records.
    if (!dpmiFunctions_.insert(function).second) return;
    std::fprintf(stream_, "QUORVAN: DPMI function %04Xh is not emulated; it fails with carry set and AX = 8001h.\n",
                 function);
}

void UnsupportedNotices::port(uint16_t port) {
    if (ports_.test(port)) return;
    ports_.set(port);
    std::fprintf(stream_, "QUORVAN: port %03Xh is not emulated; reads give FFh and writes are ignored.\n", port);
}

}  // namespace quorvan::emulated
