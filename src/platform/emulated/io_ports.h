// The I/O port space of the emulated PC: the one table in which each device
// registers the handlers of its ports, once, as the machine is wired
// (machine_wiring.cpp). IN and OUT, the question whether a port has a device
// and the notices of ports a program uses and the machine lacks all read it.
// A port without a handler reads FFh and drops writes, as a bus where nothing
// answers does; a port with only a read handler drops writes too.
//
// Dispatch is a look-up and a call: a flat 64K table of one-byte slots picks
// the port's handler record, so IN and OUT cost what a switch did.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace quorvan::emulated {

class IoPorts {
public:
    using ReadHandler = uint8_t (*)(void* device, uint16_t port);
    using WriteHandler = void (*)(void* device, uint16_t port, uint8_t value);

    IoPorts();
    IoPorts(const IoPorts&) = delete;
    IoPorts& operator=(const IoPorts&) = delete;

    // `Method` of `device` (a member function or a function taking the
    // device first, with or without the port number) answers reads of
    // `port`, or takes its writes. A port is registered once for each
    // direction; a second registration is a wiring fault and ends the
    // program with a line naming the port.
    template <auto Method, typename Device>
    void onRead(uint16_t port, Device& device) {
        setReadHandler(port, &readThunk<Method, Device>, &device);
    }
    template <auto Method, typename Device>
    void onWrite(uint16_t port, Device& device) {
        setWriteHandler(port, &writeThunk<Method, Device>, &device);
    }
    void setReadHandler(uint16_t port, ReadHandler handler, void* device);
    void setWriteHandler(uint16_t port, WriteHandler handler, void* device);

    // Whether a device answers at `port`.
    bool has(uint16_t port) const { return slots_[port] != kNothing; }
    // Every port with a device, in ascending order.
    std::vector<uint16_t> registered() const;

    uint8_t read(uint16_t port) const {
        const Port& p = ports_[slots_[port]];
        return p.read(p.readDevice, port);
    }
    void write(uint16_t port, uint8_t value) const {
        const Port& p = ports_[slots_[port]];
        p.write(p.writeDevice, port, value);
    }

    // A string of reads or writes at one port (REP INSB, REP OUTSB).
    void readString(uint16_t port, std::span<uint8_t> bytes) const {
        const Port& p = ports_[slots_[port]];
        for (uint8_t& b : bytes) b = p.read(p.readDevice, port);
    }
    void writeString(uint16_t port, std::span<const uint8_t> bytes) const {
        const Port& p = ports_[slots_[port]];
        for (uint8_t b : bytes) p.write(p.writeDevice, port, b);
    }

private:
    struct Port {
        ReadHandler read;
        void* readDevice;
        WriteHandler write;
        void* writeDevice;
    };
    static constexpr uint8_t kNothing = 0;
    static uint8_t floatingBus(void*, uint16_t) { return 0xFF; }
    static void ignore(void*, uint16_t, uint8_t) {}

    template <auto Method, typename Device>
    static uint8_t readThunk(void* device, uint16_t port) {
        Device& d = *static_cast<Device*>(device);
        if constexpr (std::is_invocable_v<decltype(Method), Device&, uint16_t>) {
            return std::invoke(Method, d, port);
        } else {
            return std::invoke(Method, d);
        }
    }
    template <auto Method, typename Device>
    static void writeThunk(void* device, uint16_t port, uint8_t value) {
        Device& d = *static_cast<Device*>(device);
        if constexpr (std::is_invocable_v<decltype(Method), Device&, uint16_t, uint8_t>) {
            std::invoke(Method, d, port, value);
        } else {
            std::invoke(Method, d, value);
        }
    }

    // The record of `port`, made on its first registration.
    Port& portRecord(uint16_t port);

    // Record 0 is the empty bus; at most 255 ports have a device.
    std::array<Port, 256> ports_;
    uint16_t portCount_ = 1;
    // The record of each port (0: none), on the heap to keep the machine
    // small enough for a stack.
    std::unique_ptr<uint8_t[]> slots_;
};

}  // namespace quorvan::emulated
