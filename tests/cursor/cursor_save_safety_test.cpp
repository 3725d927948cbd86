// The cursor's save buffer holds 1024 bytes whatever the screen size, the
// sprite's header, the hot spot and the window say. Each case is a call
// sequence through the public interface that once overran the buffer (the
// sanitizers catch any byte past it); the screen must come back as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"

namespace quorvan::testing {
namespace {

// Drives the cursor with sizes, hot spots and windows at the ends of the 16-bit range and checks
// that no trace stays on the screen. Each row gives a sprite size and a call sequence that ends
// with the cursor being shown. For each row the loop starts a machine, paints a pattern, runs the
// sequence, hides the cursor and compares the frame with a copy taken before. The sprite's pixels
// run from 1 to 200 and so are never the transparent 0: any pixel drawn and not put back can show
// up in the comparison.
std::vector<uint8_t> opaqueSprite(int16_t w, int16_t h) {
    std::vector<uint8_t> block = makeBlock(w, h);
    for (size_t i = 4; i < block.size(); ++i) block[i] = static_cast<uint8_t>(1 + i % 200);
    return block;
}

TEST(CursorSaveBuffer, NoCallSequenceOverrunsIt) {
    struct Case {
        std::string name;
        int16_t spriteWidth, spriteHeight;
        std::function<void(const uint8_t* sprite)> act;
    } cases[] = {
        {"a screen width of -32768", 16, 16,
         [](const uint8_t* sprite) {
             SETCURSOR(0, 0, sprite);
             MOVECURS(100, 100);
             // The size changes after the cursor is placed, so SHOWCURS meets a width that
             // MOVECURS never saw.
             SETPARAMS(-32768, 480);
             SHOWCURS();
         }},
        {"a screen height of -32768", 16, 16,
         [](const uint8_t* sprite) {
             SETCURSOR(0, 0, sprite);
             MOVECURS(100, 100);
             SETPARAMS(640, -32768);
             SHOWCURS();
         }},
        {"a sprite width of -1 at x -32768", -1, 16,
         [](const uint8_t* sprite) {
             SETCURSOR(0, 0, sprite);
             // Minimum and maximum are equal, which pins the cursor to one point. There x plus
             // width is -32769, one below the 16-bit range.
             SETCURSWIN(-32768, 100, -32768, 100);
             SHOWCURS();
         }},
        {"a sprite height of -1 at y -32768", 16, -1,
         [](const uint8_t* sprite) {
             SETCURSOR(0, 0, sprite);
             SETCURSWIN(100, -32768, 100, -32768);
             SHOWCURS();
         }},
        {"a sprite of width -32768 left of the screen", -32768, 40,
         [](const uint8_t* sprite) {
             SETCURSOR(0, 0, sprite);
             SETCURSWIN(-5, 10, -5, 10);
             SHOWCURS();
         }},
        {"a hot spot that carries the sprite past 32767", 16, 16,
         [](const uint8_t* sprite) {
             // The sprite's left edge is the position less the hot spot: 32767 + 128 = 32895,
             // which is -32641 in 16 bits.
             SETCURSOR(-128, -128, sprite);
             SETCURSWIN(32767, 32767, 32767, 32767);
             SHOWCURS();
         }},
        {"a screen width of -12770 with the sprite at x 20000", 16, 16,
         [](const uint8_t* sprite) {
             // From x 20000 to this width is -32770, which 16 bits would turn into a positive
             // 32766.
             SETPARAMS(-12770, 480);
             SETCURSOR(0, 0, sprite);
             SETCURSWIN(20000, 0, 20000, 0);
             SHOWCURS();
         }},
        {"one line wider than the buffer", 1100, 1,
         [](const uint8_t* sprite) {
             SETPARAMS(2000, 480);
             SETCURSOR(0, 0, sprite);
             MOVECURS(0, 0);
             SETPARAMS(640, 480);
             SHOWCURS();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startDrawingMachine();
        // 640 is not a multiple of 251, so neighbouring lines differ and a block put back one line
        // off is noticed.
        for (uint32_t i = 0; i < kFrameBytes; ++i) video[i] = static_cast<uint8_t>(i % 251);
        const std::vector<uint8_t> before(video.begin(), video.begin() + kFrameBytes);
        std::vector<uint8_t> sprite = opaqueSprite(c.spriteWidth, c.spriteHeight);
        c.act(sprite.data());
        HIDECURS();
        SETPARAMS(640, 480);
        EXPECT_TRUE(sameBytes(video.subspan(0, kFrameBytes), before));
    }
}

}  // namespace
}  // namespace quorvan::testing
