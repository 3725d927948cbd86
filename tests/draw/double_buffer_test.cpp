// Double buffering as a client does it: a back buffer laid out as an Image
// block, drawn through a selector of its pixels, then copied to the screen
// with PUTIMAGE.
#include <gtest/gtest.h>

#include <vector>

#include "draw/drawing_machine.h"

namespace quorvan::testing {
namespace {

void drawScene(const std::vector<uint8_t>& sprite) {
    SETCOL(17);
    CLEAR();
    SETCOL(200);
    BAR(10, 10, 300, 200);
    SETCOL(3);
    RECT(630, 470, 5, 300);
    HLINE(0, 639, 240);
    VLINE(320, 0, 479);
    PUTP(639, 479);
    PUTSPR(600, 440, sprite.data());
    PUTSPR(-10, -10, sprite.data());
}

TEST(DoubleBuffer, BackBufferCopiedWithPutimageEqualsDrawingOnTheScreen) {
    std::vector<uint8_t> sprite = makeBlock(64, 64);
    for (size_t i = 4; i < sprite.size(); ++i) sprite[i] = i % 5 == 0 ? 0 : uint8_t(i % 199 + 1);

    // Reference: the scene drawn straight onto the screen.
    std::span<uint8_t> video = startDrawingMachine();
    drawScene(sprite);
    const std::vector<uint8_t> direct(video.begin(), video.begin() + kFrameBytes);

    video = startDrawingMachine();
    std::fill(video.begin(), video.begin() + kFrameBytes, 0x42);
    const uint16_t screen = GETVSEG();
    std::vector<uint8_t> back = makeBlock(kWidth, kHeight);  // header + 640 x 480 pixels
    const uint16_t backSelector = qv_machine_client_selector(back.data() + 4, kFrameBytes);
    ASSERT_NE(backSelector, 0);

    SETVSEG(backSelector);
    drawScene(sprite);
    EXPECT_EQ(std::count(video.begin(), video.begin() + kFrameBytes, 0x42), kFrameBytes) << "the screen was drawn on";
    EXPECT_EQ(blockWidth(back), kWidth) << "the back buffer's header was drawn on";
    EXPECT_EQ(blockHeight(back), kHeight);

    SETVSEG(screen);
    PUTIMAGE(0, 0, back.data());
    EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), direct));

    // Drawing goes to the screen again.
    SETCOL(9);
    PUTP(1, 1);
    EXPECT_EQ(video[at(1, 1)], 9);
    EXPECT_NE(back[4 + at(1, 1)], 9);
}

}  // namespace
}  // namespace quorvan::testing
