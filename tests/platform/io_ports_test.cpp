// The port and vector tables: what a handler is given, what a port without
// one does, and that a program's IN, OUT and INT warn exactly where the
// machine's tables have nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/emulated/client_interface.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/io_ports.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using emulated::IoPorts;

// A device that remembers what reached it.
struct Probe {
    uint16_t lastPort = 0;
    uint8_t lastValue = 0;
    int writes = 0;
    uint8_t status() const { return 0x5A; }
    uint8_t readAt(uint16_t port) { return static_cast<uint8_t>(port & 0xFF); }
    void take(uint8_t value) {
        lastValue = value;
        ++writes;
    }
    void takeAt(uint16_t port, uint8_t value) {
        lastPort = port;
        take(value);
    }
};

TEST(IoPorts, HandlersWithAndWithoutThePortNumber) {
    IoPorts ports;
    Probe probe;
    ports.onRead<&Probe::status>(0x40, probe);
    ports.onRead<&Probe::readAt>(0x41, probe);
    ports.onRead<&Probe::readAt>(0x42, probe);
    ports.onWrite<&Probe::take>(0x40, probe);
    ports.onWrite<&Probe::takeAt>(0x43, probe);
    EXPECT_EQ(ports.read(0x40), 0x5A);
    EXPECT_EQ(ports.read(0x41), 0x41);
    EXPECT_EQ(ports.read(0x42), 0x42);
    ports.write(0x43, 7);
    EXPECT_EQ(probe.lastPort, 0x43);
    EXPECT_EQ(probe.lastValue, 7);
    const uint8_t bytes[] = {1, 2, 3};
    ports.writeString(0x40, bytes);
    EXPECT_EQ(probe.writes, 4);
    EXPECT_EQ(probe.lastValue, 3);
    EXPECT_EQ(ports.registered(), (std::vector<uint16_t>{0x40, 0x41, 0x42, 0x43}));
}

TEST(IoPorts, WithoutAHandlerReadsGiveFFhAndWritesAreDropped) {
    IoPorts ports;
    Probe probe;
    ports.onRead<&Probe::status>(0x61, probe);
    for (uint16_t port : {0x0000, 0x0060, 0x0062, 0xFFFF}) {
        EXPECT_FALSE(ports.has(port));
        EXPECT_EQ(ports.read(port), 0xFF) << port;
        ports.write(port, 1);
    }
    // A read-only port has a device, and drops writes.
    EXPECT_TRUE(ports.has(0x61));
    ports.write(0x61, 1);
    EXPECT_EQ(probe.writes, 0);
    uint8_t bytes[2] = {};
    ports.readString(0x62, bytes);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
}

TEST(IoPortsDeathTest, APortRegisteredTwiceIsAWiringFault) {
    Probe probe;
    EXPECT_DEATH(
        {
            IoPorts ports;
            ports.onWrite<&Probe::take>(0x3C8, probe);
            ports.onWrite<&Probe::take>(0x3C8, probe);
        },
        "port 3C8h has two write handlers");
    EXPECT_DEATH(
        {
            IoPorts ports;
            for (uint32_t port = 0; port < 256; ++port) ports.onRead<&Probe::status>(static_cast<uint16_t>(port), probe);
        },
        "port 0FFh is one port too many");
}

// Counts the lines of `stream` that start with `prefix`.
int linesStartingWith(std::FILE* stream, const std::string& prefix) {
    std::rewind(stream);
    char line[256];
    int count = 0;
    while (std::fgets(line, sizeof line, stream)) {
        if (std::string(line).rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

TEST(MachineTables, AProgramIsWarnedOfExactlyThePortsWithoutADevice) {
    EmulatedPc& pc = testing::startMachine();
    std::FILE* notices = std::tmpfile();
    ASSERT_NE(notices, nullptr);
    pc.notices().setStream(notices);
    const size_t devices = pc.ports().registered().size();
    EXPECT_GE(devices, 12u);  // the VGA ports at least
    for (uint32_t port = 0; port < 0x10000; ++port) {
        const uint16_t p = static_cast<uint16_t>(port);
        if (pc.hasPort(p)) continue;
        ASSERT_EQ(emulated::clientInPort(pc, p), 0xFF);
        emulated::clientOutPort(pc, p, 0);
    }
    for (uint16_t port : pc.ports().registered()) emulated::clientInPort(pc, port);
    EXPECT_EQ(linesStartingWith(notices, "QUORVAN: port "), static_cast<int>(0x10000 - devices));
    pc.notices().setStream(stderr);
    std::fclose(notices);
}

TEST(MachineTables, AProgramIsWarnedOfExactlyTheVectorsWithoutAHandler) {
    EmulatedPc& pc = testing::startMachine();
    std::FILE* notices = std::tmpfile();
    ASSERT_NE(notices, nullptr);
    pc.notices().setStream(notices);
    int handled = 0;
    for (int vector = 0; vector < 256; ++vector) {
        // A function none of the handlers offers (DPMI 0F0Fh is warned of
        // as a function, not as a vector).
        emulated::ClientRegs r;
        r.eax = 0x0F0F;
        const bool has = pc.vectors().has(static_cast<uint8_t>(vector));
        EXPECT_EQ(emulated::clientInterrupt(pc, vector, r), has) << vector;
        handled += has;
    }
    EXPECT_TRUE(pc.vectors().hasRealMode(0x10));
    EXPECT_TRUE(pc.vectors().hasProtectedMode(0x31));
    EXPECT_EQ(linesStartingWith(notices, "QUORVAN: interrupt "), 256 - handled);
    // DPMI 0300h reaches the real-mode handlers only.
    RealModeCallRegs call{};
    EXPECT_FALSE(pc.realModeInterrupt(0x31, call));
    pc.notices().setStream(stderr);
    std::fclose(notices);
}

}  // namespace
}  // namespace quorvan
