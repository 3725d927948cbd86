// The interrupt vectors of the emulated PC: the one table in which each
// device registers its handler, once, as the machine is wired
// (machine_wiring.cpp). A program's INT, DPMI 0300h (simulate a real-mode
// interrupt) and the notices of vectors the machine lacks all read it.
//
// A vector has a real-mode handler (the BIOS and the DOS drivers, reached by
// INT with ES and DS as segments and by DPMI 0300h) or a protected-mode one
// (the DPMI host's 31h, reached by INT from the program only).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/emulated/client_registers.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

class InterruptVectors {
public:
    using RealModeHandler = void (*)(void* device, RealModeCallRegs& regs);
    using ProtectedModeHandler = void (*)(void* device, ClientRegs& regs);

    InterruptVectors() = default;
    InterruptVectors(const InterruptVectors&) = delete;
    InterruptVectors& operator=(const InterruptVectors&) = delete;

    // `Method` of `device` (a member function, or a function taking the
    // device first) handles interrupt `vector`. A vector is registered once;
    // a second registration is a wiring fault and ends the program with a
    // line naming the vector.
    template <auto Method, typename Device>
    void onRealMode(uint8_t vector, Device& device) {
        setRealModeHandler(
            vector, [](void* d, RealModeCallRegs& regs) { std::invoke(Method, *static_cast<Device*>(d), regs); },
            &device);
    }
    template <auto Method, typename Device>
    void onProtectedMode(uint8_t vector, Device& device) {
        setProtectedModeHandler(
            vector, [](void* d, ClientRegs& regs) { std::invoke(Method, *static_cast<Device*>(d), regs); }, &device);
    }
    void setRealModeHandler(uint8_t vector, RealModeHandler handler, void* device);
    void setProtectedModeHandler(uint8_t vector, ProtectedModeHandler handler, void* device);

    bool has(uint8_t vector) const { return hasRealMode(vector) || hasProtectedMode(vector); }
    bool hasRealMode(uint8_t vector) const { return vectors_[vector].realMode != nullptr; }
    bool hasProtectedMode(uint8_t vector) const { return vectors_[vector].protectedMode != nullptr; }

    // Runs the handler of `vector`; the caller has asked has...() first.
    void realMode(uint8_t vector, RealModeCallRegs& regs) const {
        const Vector& v = vectors_[vector];
        v.realMode(v.device, regs);
    }
    void protectedMode(uint8_t vector, ClientRegs& regs) const {
        const Vector& v = vectors_[vector];
        v.protectedMode(v.device, regs);
    }

private:
    struct Vector {
        RealModeHandler realMode = nullptr;
        ProtectedModeHandler protectedMode = nullptr;
        void* device = nullptr;
    };
    std::array<Vector, 256> vectors_{};
};

}  // namespace quorvan::emulated
