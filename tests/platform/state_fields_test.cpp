// The state-buffer field descriptions: each coding both ways, the limits a
// restore refuses past, and the check that the fields of a section fit it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/emulated/state_fields.h"

namespace quorvan::emulated {
namespace {

struct Inner {
    std::array<uint8_t, 3> bytes;
};
struct Sample {
    uint8_t byte;
    bool flag;
    uint16_t word;
    uint32_t dword;
    Inner inner;
};

// Offsets count bytes from the section's start. The 2 after the first offset is the largest value
// a load accepts there, and the last entry reaches its array through two member pointers.
constexpr StateField<Sample> kFields[] = {
    field<&Sample::byte>(0, 2),
    field<&Sample::flag>(1),
    field<&Sample::word>(2),
    field<&Sample::dword>(4),
    field<&Sample::inner, &Inner::bytes>(8),
};
static_assert(fieldsFit(kFields, 11));
static_assert(!fieldsFit(kFields, 10), "the last field ends at byte 11");
// The word covers bytes 2 and 3, and 64 bytes are ample, so only the overlap can fail the check.
constexpr StateField<Sample> kOverlapping[] = {field<&Sample::word>(2), field<&Sample::byte>(3)};
static_assert(!fieldsFit(kOverlapping, 64), "two fields share byte 3");

TEST(StateFields, EachCodingBothWays) {
    Sample from{2, true, 0x1234, 0x89ABCDEF, {{7, 8, 9}}};
    // One byte more than the fields' 11: the last EEh must survive the save.
    std::vector<uint8_t> section(12, 0xEE);
    saveFields(kFields, from, section.data());
    // Low byte first: 0x1234 at offset 2 becomes 34h, 12h.
    EXPECT_EQ(section, (std::vector<uint8_t>{2, 1, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 7, 8, 9, 0xEE}));
    Sample to{};
    ASSERT_TRUE(loadFields(kFields, section.data(), to));
    EXPECT_EQ(to.byte, 2);
    EXPECT_TRUE(to.flag);
    EXPECT_EQ(to.word, 0x1234);
    EXPECT_EQ(to.dword, 0x89ABCDEFu);
    EXPECT_EQ(to.inner.bytes, from.inner.bytes);
}

TEST(StateFields, AFlagOfAnyOtherByteIsSetAndAByteAboveItsLimitIsRefused) {
    std::vector<uint8_t> section(11, 0);
    // Bit 0 is clear here, so a load testing only that bit would miss the flag.
    section[1] = 0x80;
    Sample to{};
    ASSERT_TRUE(loadFields(kFields, section.data(), to));
    EXPECT_TRUE(to.flag);
    // One past the limit; the other bytes just loaded successfully, so this one alone causes the
    // refusal.
    section[0] = 3;
    EXPECT_FALSE(loadFields(kFields, section.data(), to));
}

}  // namespace
}  // namespace quorvan::emulated
