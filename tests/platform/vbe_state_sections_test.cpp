// VBE 4F04h one state at a time: restoring a state brings back what it
// covers, exactly as saved, and leaves what the other states cover as it is.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;

constexpr uint16_t kOk = 0x004F;

// What each state covers, as bytes: hardware, BIOS data, DAC, SuperVGA.
using Parts = std::array<std::vector<uint8_t>, 4>;

// Copies the object representation, so any padding in T would be compared too. The callers pass
// single fields rather than whole state structs.
template <typename T>
void append(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The index of a part is the bit number of its state in the 4F04h request mask, which the test
// relies on. The bytes are copies, so a result stays as it was while later calls change the
// machine.
Parts partsOf(emulated::EmulatedPc& pc) {
    Parts parts;
    const auto crtc = pc.crtc().state();
    const auto attribute = pc.attribute().state();
    const auto& display = pc.bios().display();
    append(parts[0], crtc.regs);
    append(parts[0], crtc.index);
    append(parts[0], attribute.regs);
    append(parts[0], attribute.index);
    append(parts[0], attribute.expectingData);
    append(parts[0], display.vbeMode);
    append(parts[0], pc.sequencer().state().regs);
    append(parts[0], pc.sequencer().state().index);
    append(parts[0], pc.graphics().state().regs);
    append(parts[0], pc.graphics().state().index);
    append(parts[0], pc.miscOutput().value());
    const uint8_t* bda = pc.memory().bda();
    // The end pointers are exclusive: 30 bytes from 49h to 66h, then 7 from 84h to 8Ah.
    parts[1].assign(bda + 0x49, bda + 0x67);
    parts[1].insert(parts[1].end(), bda + 0x84, bda + 0x8B);
    const auto dac = pc.dac().state();
    append(parts[2], dac.entries);
    for (uint8_t b : {dac.pixelMask, dac.writeIndex, dac.readIndex, dac.writeComponent, dac.readComponent, dac.latch[0],
                      dac.latch[1], dac.latch[2], static_cast<uint8_t>(dac.readMode), dac.width}) {
        parts[2].push_back(b);
    }
    append(parts[3], display.bytesPerLine);
    append(parts[3], display.startX);
    append(parts[3], display.startY);
    append(parts[3], pc.bios().bankWindow().bank());
    return parts;
}

// Banked mode 101h with every state of its own kind `k`.
void stir(FirmwareClient& client, uint8_t k) {
    emulated::EmulatedPc& pc = client.pc;
    client.call(0x4F06, 0x00, 640 + 8u * k);
    client.call(0x4F07, 0x00, k, 2u * k);
    client.call(0x4F05, 0x0000, 0, k);
    client.call(0x4F08, k % 2 ? 0x0800 : 0x0600);
    pc.outPort(0x3C8, static_cast<uint8_t>(10 * k));
    // Three bytes make an entry, so the odd one leaves the DAC in the middle of one: k = 3 writes
    // 10 bytes, three entries and one component.
    for (int i = 0; i < 3 * k + 1; ++i) pc.outPort(0x3C9, static_cast<uint8_t>(k + i));
    pc.outPort(0x3C6, static_cast<uint8_t>(0xF0 | k));
    pc.outPort(0x3D4, 0x18);
    pc.outPort(0x3D5, static_cast<uint8_t>(0x30 + k));
    pc.outPort(0x3D4, static_cast<uint8_t>(k));
    // Reading the status port makes 3C0h expect an index next. An odd k then writes one and leaves
    // data expected, an even k does not, so the flip-flop differs between k = 3 and k = 6.
    pc.inPort(0x3DA);
    if (k % 2) pc.outPort(0x3C0, static_cast<uint8_t>(k));
    pc.outPort(0x3C4, 0x02);
    pc.outPort(0x3C5, k);
    pc.outPort(0x3CE, 0x08);
    pc.outPort(0x3CF, static_cast<uint8_t>(0x11 * k));
    pc.outPort(0x3CE, static_cast<uint8_t>(k));
    // The shift leaves bit 0 set, which keeps the CRT controller at 3D4h: D3h for k = 3, 83h for k
    // = 6.
    pc.outPort(0x3C2, static_cast<uint8_t>(0xE3 ^ (k << 4)));
    // One byte in each of the two BIOS data ranges that partsOf reads.
    pc.memory().bda()[0x50] = static_cast<uint8_t>(k);
    pc.memory().bda()[0x85] = static_cast<uint8_t>(k);
}

TEST(VbeStateSections, EachStateRestoresWhatItCoversAndNothingElse) {
    const char* names[] = {"hardware", "BIOS data", "DAC", "SuperVGA"};
    for (int section = 0; section < 4; ++section) {
        SCOPED_TRACE(names[section]);
        // A new machine for each state, so no earlier restore can hide a failure.
        FirmwareClient client;
        client.call(0x4F02, 0x0101);
        stir(client, 3);
        const Parts saved = partsOf(client.pc);
        const uint16_t state = static_cast<uint16_t>(1u << section);
        ASSERT_EQ(FirmwareClient::ax(client.call(0x4F04, 0, state, 0x01)), kOk);
        stir(client, 6);
        const Parts changed = partsOf(client.pc);
        // Without a difference in every part, a restore that did nothing, or too much, could pass
        // unnoticed.
        for (int i = 0; i < 4; ++i) ASSERT_NE(changed[i], saved[i]) << names[i] << " is not changed by the test";
        ASSERT_EQ(FirmwareClient::ax(client.call(0x4F04, 0, state, 0x02)), kOk);
        const Parts restored = partsOf(client.pc);
        // For the DAC (section 2, mask 4), part 2 must be back at its k = 3 bytes and parts 0, 1
        // and 3 still hold those of k = 6.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(restored[i], i == section ? saved[i] : changed[i]) << names[i];
    }
}

}  // namespace
}  // namespace quorvan
