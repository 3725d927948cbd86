/*
 * Maps each of the 65536 ports through a one-byte slot to a record in a small table, so that only
 * registered ports take up a record.
 */
#include "platform/emulated/io_ports.h"

#include <cstdio>
#include <cstdlib>

namespace quorvan::emulated {

namespace {

[[noreturn]] void wiringFault(const char* what, uint16_t port) {
    std::fprintf(stderr, "QUORVAN: port %03Xh %s.\n", port, what);
    std::abort();
}

}  // namespace

IoPorts::IoPorts() : slots_(new uint8_t[65536]()) {
    // These defaults also mark a half as unclaimed: the setters compare with them to catch a
    // second registration.
    ports_.fill({&floatingBus, nullptr, &ignore, nullptr});
}

// The first registration of a port takes a record; its read and write halves then share it.
IoPorts::Port& IoPorts::portRecord(uint16_t port) {
    if (slots_[port] == kNothing) {
        if (portCount_ == ports_.size()) wiringFault("is one port too many for the port table", port);
        slots_[port] = static_cast<uint8_t>(portCount_++);
    }
    return ports_[slots_[port]];
}

void IoPorts::setReadHandler(uint16_t port, ReadHandler handler, void* device) {
    Port& p = portRecord(port);
    if (p.read != &floatingBus) wiringFault("has two read handlers", port);
    p.read = handler;
    p.readDevice = device;
}

void IoPorts::setWriteHandler(uint16_t port, WriteHandler handler, void* device) {
    Port& p = portRecord(port);
    if (p.write != &ignore) wiringFault("has two write handlers", port);
    p.write = handler;
    p.writeDevice = device;
}

std::vector<uint16_t> IoPorts::registered() const {
    std::vector<uint16_t> ports;
    // The counter is wider than a port number, as 16 bits would wrap at 65535 and never end the
    // loop.
    for (uint32_t port = 0; port < 65536; ++port) {
        if (slots_[port] != kNothing) ports.push_back(static_cast<uint16_t>(port));
    }
    return ports;
}

}  // namespace quorvan::emulated
