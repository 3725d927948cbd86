// QV_STR in C++: the length byte, then the characters, in storage that
// lasts for the whole program.
#include <gtest/gtest.h>

#include <cstring>

#include "quorvan.h"

namespace {

TEST(LengthPrefixedString, QvStrGivesTheLengthThenTheCharacters) {
    const uint8_t* hello = QV_STR("Hello");
    EXPECT_EQ(hello[0], 5);
    EXPECT_EQ(std::memcmp(hello + 1, "Hello", 5), 0);
    EXPECT_EQ(QV_STR("")[0], 0);
    // 255 characters is the longest a length byte can say.
    const uint8_t* longest = QV_STR(
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
        "0123456789012345678901234567890123456789012345678901234");
    EXPECT_EQ(longest[0], 255);
    EXPECT_EQ(longest[255], '4');
    // The same literal twice is the same storage: nothing is built per call.
    const uint8_t* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        const uint8_t* s = QV_STR("again");
        if (!first) first = s;
        EXPECT_EQ(s, first);
    }
}

}  // namespace
