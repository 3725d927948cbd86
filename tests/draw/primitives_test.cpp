// The drawing colour and the unclipped primitives.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"
#include "frame/library_state.h"

namespace quorvan::testing {
namespace {

// Both loops visit the corners, and a one-line rectangle gives its pixels twice; the set drops the
// duplicates and sorts the offsets. The corners must come in ascending order, because a reversed
// pair would leave a loop empty.
std::vector<uint32_t> outline(int x1, int y1, int x2, int y2) {
    std::set<uint32_t> px;
    for (int x = x1; x <= x2; ++x) px.insert({at(x, y1), at(x, y2)});
    for (int y = y1; y <= y2; ++y) px.insert({at(x1, y), at(x2, y)});
    return {px.begin(), px.end()};
}

// Going row by row yields ascending offsets without duplicates, so a plain vector is enough.
std::vector<uint32_t> block(int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> px;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) px.push_back(at(x, y));
    return px;
}

// The test sets the colour before it calls draw, so draw holds just the primitive. An empty
// expected list means that nothing may be written.
struct Case {
    std::string name;
    std::function<void()> draw;
    std::vector<uint32_t> expected;  // offsets that take the drawing colour, ascending
};

// Each case compares the memory before and after one call, so missing and surplus pixels both
// fail. Offsets are y * 640 + x: PUTP(10, 479) gives 306560 + 10 = 306570, and PUTP(-1, 0) reads x
// as 65535, which lands on row 102 at column 255.
TEST(Primitives, WriteExactlyTheirPixels) {
    const std::vector<Case> cases = {
        {"PUTP at the origin", [] { PUTP(0, 0); }, {0}},
        {"PUTP beyond the first 64 KB", [] { PUTP(10, 479); }, {306570}},
        {"PUTP reads x as unsigned", [] { PUTP(-1, 0); }, {65535}},
        {"HLINE of one pixel", [] { HLINE(5, 5, 3); }, {at(5, 3)}},
        {"HLINE reversed", [] { HLINE(5, 4, 3); }, {}},
        {"HLINE", [] { HLINE(630, 639, 200); }, block(630, 200, 639, 200)},
        {"HLINE across the whole line", [] { HLINE(0, 639, 479); }, block(0, 479, 639, 479)},
        {"VLINE of one pixel", [] { VLINE(7, 9, 9); }, {at(7, 9)}},
        {"VLINE reversed", [] { VLINE(7, 10, 9); }, {}},
        {"VLINE across 64 KB", [] { VLINE(3, 100, 103); }, block(3, 100, 3, 103)},
        {"RECT", [] { RECT(10, 20, 30, 40); }, outline(10, 20, 30, 40)},
        {"RECT with corners reversed", [] { RECT(30, 40, 10, 20); }, outline(10, 20, 30, 40)},
        {"RECT with x reversed only", [] { RECT(30, 20, 10, 40); }, outline(10, 20, 30, 40)},
        {"RECT of one pixel", [] { RECT(5, 5, 5, 5); }, {at(5, 5)}},
        {"RECT of one line", [] { RECT(20, 5, 10, 5); }, block(10, 5, 20, 5)},
        {"BAR of six pixels", [] { BAR(10, 20, 12, 21); }, block(10, 20, 12, 21)},
        {"BAR with x2 = x1 - 1", [] { BAR(10, 20, 9, 21); }, {}},
        {"BAR with y2 = y1 - 1", [] { BAR(10, 20, 12, 19); }, {}},
        {"BAR of one pixel", [] { BAR(639, 479, 639, 479); }, {at(639, 479)}},
        {"BAR across 64 KB", [] { BAR(600, 90, 639, 120); }, block(600, 90, 639, 120)},
        {"BAR of the whole screen", [] { BAR(0, 0, 639, 479); }, block(0, 0, 639, 479)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startDrawingMachine();
        // The snapshot reaches 4096 bytes past the frame, so that writes beyond the last row are
        // noticed too.
        std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes + 4096);
        SETCOL(0x5A);
        c.draw();
        std::vector<uint8_t> after(video.begin(), video.begin() + before.size());
        // Only bytes whose value changed are found here, so a pixel that already held 0x5A would
        // count as missing. The loop below then checks the colour itself.
        EXPECT_EQ(differingOffsets(before, after), c.expected);
        for (uint32_t offset : c.expected) ASSERT_EQ(after[offset], 0x5A) << offset;
    }
}

TEST(Primitives, ColourStaysUntilSetAgain) {
    std::span<uint8_t> video = startDrawingMachine();
    // With 0xFF as the ground, even drawing with index 0 leaves a mark.
    std::memset(video.data(), 0xFF, 8);
    PUTP(1, 0);  // palette index 0 before any SETCOL
    SETCOL(3);
    PUTP(2, 0);
    HLINE(3, 4, 0);
    SETFON(9);  // background colour changes nothing drawn
    BAR(5, 0, 5, 0);
    RECT(6, 0, 6, 0);
    SETCOL(4);
    VLINE(7, 0, 0);
    // Offset 0 is never drawn. Offset 1 takes the initial 0, offsets 2 to 6 take 3 from PUTP,
    // HLINE, BAR and RECT, and offset 7 takes 4 from VLINE.
    const uint8_t expected[] = {0xFF, 0, 3, 3, 3, 3, 3, 4};
    EXPECT_EQ(std::vector<uint8_t>(video.begin(), video.begin() + 8), std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(state().backColor, 9);
    EXPECT_EQ(state().drawColor, 4);
}

TEST(Primitives, SetfonLeavesTheScreenAlone) {
    std::span<uint8_t> video = startDrawingMachine();
    SETCOL(8);
    // This puts 21 x 21 pixels of the drawing colour on the screen, so a SETFON that recoloured or
    // cleared them would be caught.
    BAR(0, 0, 20, 20);
    std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes);
    SETFON(200);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video.begin()));
}

TEST(Clear, FillsTheWholeVideoArea) {
    std::span<uint8_t> video = startDrawingMachine();
    // The 16 bytes after the frame are filled as well, so the check at kFrameBytes can tell
    // whether CLEAR ran on.
    std::memset(video.data(), 0xAA, kFrameBytes + 16);
    SETCOL(0x11);
    CLEAR();
    EXPECT_EQ(std::count(video.begin(), video.begin() + kFrameBytes, 0x11), kFrameBytes);
    EXPECT_EQ(video[kFrameBytes], 0xAA);
}

TEST(Clear, LeavesTheOddLastByte) {
    // 321 x 201 = 64 521 bytes: words up to offset 64 519, offset 64 520 kept.
    std::span<uint8_t> video = startDrawingMachine(321, 201);
    // The expectations below hold only for this odd size, so the test stops here if it differs.
    ASSERT_EQ(state().videoSize, 64521u);
    std::memset(video.data(), 0xAA, 70000);
    SETCOL(0x22);
    CLEAR();
    // 64521 / 2 gives 32260 whole words, which are 64520 bytes. Offset 64520 is the odd byte left
    // over, and 64521 is the first one outside the video area.
    EXPECT_EQ(std::count(video.begin(), video.begin() + 64520, 0x22), 64520);
    EXPECT_EQ(video[64520], 0xAA);
    EXPECT_EQ(video[64521], 0xAA);
}

TEST(Clear, FillsVideoSizeBytesOfAnotherSelector) {
    startDrawingMachine(10, 3);  // videoSize 30
    std::vector<uint8_t> buffer(64, 0xEE);
    // SETVSEG changes where CLEAR writes, not how much: videoSize stays 10 x 3 = 30 although the
    // buffer has 64 bytes, so 64 - 30 = 34 keep their filler.
    SETVSEG(qv_machine_client_selector(buffer.data(), buffer.size()));
    SETCOL(1);
    CLEAR();
    EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + 30, 1), 30);
    EXPECT_EQ(std::count(buffer.begin() + 30, buffer.end(), 0xEE), 34);
}

}  // namespace
}  // namespace quorvan::testing
