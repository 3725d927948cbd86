/*
 * Fills the vector table and stops the program as soon as two devices claim the same interrupt.
 */
#include "platform/emulated/interrupt_vectors.h"

#include <cstdio>
#include <cstdlib>

namespace quorvan::emulated {

namespace {

[[noreturn]] void wiringFault(uint8_t vector) {
    std::fprintf(stderr, "QUORVAN: interrupt %02Xh has two handlers.\n", vector);
    std::abort();
}

}  // namespace

void InterruptVectors::setRealModeHandler(uint8_t vector, RealModeHandler handler, void* device) {
    // Looks at both kinds of handler, so a vector with a real-mode handler cannot gain a
    // protected-mode one either.
    if (has(vector)) wiringFault(vector);
    vectors_[vector] = {handler, nullptr, device};
}

void InterruptVectors::setProtectedModeHandler(uint8_t vector, ProtectedModeHandler handler, void* device) {
    if (has(vector)) wiringFault(vector);
    vectors_[vector] = {nullptr, handler, device};
}

}  // namespace quorvan::emulated
