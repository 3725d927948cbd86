// The software cursor: position and window, save and restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"
#include "frame/library_state.h"

namespace quorvan::testing {
namespace {

// Checks the software cursor through the public calls, reading the frame bytes and the library's
// state directly. Most tests paint a pattern, keep a copy of the frame, set a sprite with
// SETCURSOR and show it, then compare the screen with a picture built by referenceSprite or with
// the copy. SETCURSOR has to come first, since it supplies the sprite and opens the window that
// limits every later position. Showing saves the pixels under the sprite and hiding puts them
// back, so a test that ends with HIDECURS expects the old frame byte for byte.
std::vector<uint8_t> cursorSprite(int16_t w, int16_t h) {
    // Non-zero except a transparent diagonal, so both kinds of pixel occur.
    std::vector<uint8_t> block = makeBlock(w, h);
    // Off the diagonal the values run from 1 to 255, so none is transparent by accident: column 1
    // of row 0 gives 1 + 31 = 32.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) block[4 + size_t(j) * w + i] = i == j ? 0 : uint8_t(1 + (i * 31 + j * 17) % 255);
    return block;
}

std::span<uint8_t> startPatterned() {
    std::span<uint8_t> video = startDrawingMachine();
    // 640 leaves 134 when divided by 253, so each line starts with another value than the one
    // above and a shifted restore cannot pass.
    for (uint32_t i = 0; i < kFrameBytes; ++i) video[i] = static_cast<uint8_t>(i % 253);
    return video;
}

// Returns a copy, which later drawing leaves as it is.
std::vector<uint8_t> frameOf(std::span<uint8_t> video) { return {video.begin(), video.begin() + kFrameBytes}; }

std::pair<int16_t, int16_t> position() { return {GETCURSX(), GETCURSY()}; }
using Position = std::pair<int16_t, int16_t>;

TEST(Cursor, SetcursorCentresAndOpensTheWindow) {
    startDrawingMachine();
    std::vector<uint8_t> sprite = cursorSprite(16, 16);
    SETCURSOR(0, 0, sprite.data());
    EXPECT_EQ(position(), Position(320, 240));
    // The window's maximum is the size itself, not the last pixel, so the cursor may stand one
    // column right of the screen and one line below it.
    EXPECT_EQ(state().cursorMaxX, 640);
    EXPECT_EQ(state().cursorMaxY, 480);
    EXPECT_FALSE(state().cursorVisible);
    // Halves are rounded down: 641 / 2 is 320 and 481 / 2 is 240.
    SETPARAMS(641, 481);
    SETCURSOR(0, 0, sprite.data());
    EXPECT_EQ(position(), Position(320, 240));
}

// Every case starts from the centre, (320, 240), with the window SETCURSOR opened. The offset
// (-1000, 1000) leads to (-680, 1240), which is cut to (0, 480). With a minimum of 300 above a
// maximum of 200 the maximum has the last word, so x becomes 200.
TEST(Cursor, StaysInsideItsWindow) {
    struct Case {
        std::string name;
        std::function<void()> act;
        Position expected;
    } cases[] = {
        {"left and below", [] { MOVECURS(-5, 900); }, {0, 480}},
        {"right", [] { MOVECURS(700, 100); }, {640, 100}},
        {"corner reached", [] { MOVECURS(640, 480); }, {640, 480}},
        {"offset", [] { OFSCURS(10, -10); }, {330, 230}},
        {"offset past the window", [] { OFSCURS(-1000, 1000); }, {0, 480}},
        {"window minimum above maximum", [] { SETCURSWIN(300, 0, 200, 480); }, {200, 240}},
        {"window moves the cursor", [] { SETCURSWIN(400, 300, 500, 400); }, {400, 300}},
        {"16-bit offset sum wraps",
         [] {
             // The window must span the whole 16-bit range here, or clamping would hide the wrap:
             // 32767 + 1 becomes -32768 and -32768 - 1 becomes 32767.
             SETCURSWIN(-32768, -32768, 32767, 32767);
             MOVECURS(32767, -32768);
             OFSCURS(1, -1);
         },
         {-32768, 32767}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startDrawingMachine();
        std::vector<uint8_t> sprite = cursorSprite(16, 16);
        SETCURSOR(0, 0, sprite.data());
        c.act();
        EXPECT_EQ(position(), c.expected);
    }
}

// Until SETCURSOR opens it, the window is the single point (0, 0), and every move ends there.
TEST(Cursor, WindowIsZeroBeforeTheFirstSetcursor) {
    startDrawingMachine();
    MOVECURS(100, 100);
    EXPECT_EQ(position(), Position(0, 0));
}

TEST(Cursor, ShowingBeforeAnySpriteIsSetDoesNothing) {
    std::span<uint8_t> video = startDrawingMachine();
    // Copies all of the video memory, not just the visible frame, so a stray write beyond the
    // frame counts too.
    const std::vector<uint8_t> before(video.begin(), video.end());
    SHOWCURS();
    EXPECT_EQ(state().cursorVisible, 0);
    HIDECURS();
    EXPECT_TRUE(std::equal(before.begin(), before.end(), video.begin()));
}

// Shows the cursor at every listed position, compares the screen with the
// sprite drawn over the old picture, hides it and expects the old picture.
TEST(Cursor, ShowAndHideRestoreTheScreenAtEveryEdge) {
    std::span<uint8_t> video = startPatterned();
    std::vector<uint8_t> sprite = cursorSprite(16, 16);
    SETCURSOR(8, 8, sprite.data());
    // The window reaches beyond the screen; otherwise a position such as -30 or 700 would be
    // clamped to the edge and the clipping cases would not occur.
    SETCURSWIN(-100, -100, 800, 600);
    // With the hot spot at 8 the sprite covers x - 8 to x + 7. At -8 it is just off the left edge
    // and at -7 one column shows; at 647 its first column is on pixel 639 and at 648 it is off the
    // right edge. The list of lines does the same for top and bottom.
    const int16_t xs[] = {-30, -8, -7, 0, 1, 7, 8, 9, 320, 631, 632, 639, 640, 647, 648, 700};
    const int16_t ys[] = {-30, -8, -7, 0, 1, 8, 240, 471, 472, 479, 480, 487, 488, 550};
    const std::vector<uint8_t> before = frameOf(video);
    for (int16_t x : xs)
        for (int16_t y : ys) {
            SCOPED_TRACE("cursor at " + std::to_string(x) + ", " + std::to_string(y));
            MOVECURS(x, y);
            SHOWCURS();
            std::vector<uint8_t> expected = before;
            referenceSprite(expected, x - 8, y - 8, sprite, 0, 0, kWidth, kHeight);
            // An assertion that stops the test, because each later position relies on the screen
            // having been restored.
            ASSERT_TRUE(sameBytes(frameOf(video), expected));
            HIDECURS();
            ASSERT_TRUE(sameBytes(frameOf(video), before));
        }
}

// A 16 x 16 sprite saves 17 x 17 pixels, cut to the screen. With the cursor at (2, 3) and the hot
// spot at 8 the block would start at (-6, -5), so 17 - 6 = 11 columns and 17 - 5 = 12 lines
// remain. At x 635 only 640 - 635 = 5 columns are left. Just off the screen one side is 0, and
// hiding must cope with that empty block.
TEST(Cursor, SavesOneColumnAndLineMoreThanTheSprite) {
    struct Case {
        std::string name;
        int8_t hotX, hotY;
        Position at;
        Position saved;
        int16_t width, height;  // of the saved block
    } cases[] = {
        {"inside", 8, 8, {320, 240}, {312, 232}, 17, 17},
        {"clipped at the top left", 8, 8, {2, 3}, {0, 0}, 11, 12},
        {"clipped at the right", 0, 0, {635, 240}, {635, 240}, 5, 17},
        {"clipped at the bottom", 0, 0, {10, 470}, {10, 470}, 17, 10},
        {"just right of the screen", 0, 0, {640, 240}, {640, 240}, 0, 17},
        {"just below the screen", 0, 0, {10, 480}, {10, 480}, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startPatterned();
        std::vector<uint8_t> sprite = cursorSprite(16, 16);
        const std::vector<uint8_t> before = frameOf(video);
        SETCURSOR(c.hotX, c.hotY, sprite.data());
        MOVECURS(c.at.first, c.at.second);
        SHOWCURS();
        EXPECT_EQ(Position(state().savedX, state().savedY), c.saved);
        // The save buffer begins with the block's width and height as two 16-bit numbers; the
        // pixels follow.
        int16_t header[2];
        std::memcpy(header, state().cursorSave, 4);
        EXPECT_EQ(header[0], c.width);
        EXPECT_EQ(header[1], c.height);
        HIDECURS();
        EXPECT_TRUE(sameBytes(frameOf(video), before));
    }
}

TEST(Cursor, ShowTwiceDrawsOnceAndHideWhenHiddenDoesNothing) {
    std::span<uint8_t> video = startPatterned();
    const std::vector<uint8_t> before = frameOf(video);
    std::vector<uint8_t> sprite = cursorSprite(16, 16);
    SETCURSOR(8, 8, sprite.data());
    // Nothing has been saved at this point, so a hide that acted would copy a meaningless block to
    // the screen.
    HIDECURS();
    EXPECT_TRUE(sameBytes(frameOf(video), before));
    SHOWCURS();
    SHOWCURS();  // a second save would capture the cursor itself
    HIDECURS();
    EXPECT_TRUE(sameBytes(frameOf(video), before));
}

TEST(Cursor, HotSpotBytesAreSigned) {
    std::span<uint8_t> video = startPatterned();
    std::vector<uint8_t> before = frameOf(video);
    std::vector<uint8_t> sprite = cursorSprite(16, 16);
    // As a signed byte 255 is -1, which puts the sprite at 320 + 1 = 321 and 240 + 1 = 241. Read
    // as unsigned it would land at (65, -15).
    SETCURSOR(static_cast<int8_t>(255), static_cast<int8_t>(255), sprite.data());
    SHOWCURS();
    referenceSprite(before, 321, 241, sprite, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(sameBytes(frameOf(video), before));
}

// CHANGECURS on a shown cursor has to put back the large sprite's background before it draws the
// small one; otherwise the rest of the 20 x 20 sprite would stay. The new hot spot moves the
// drawing to (318, 238) but not the position.
TEST(Cursor, ChangeToASmallerSpriteLeavesNoTrace) {
    std::span<uint8_t> video = startPatterned();
    const std::vector<uint8_t> before = frameOf(video);
    std::vector<uint8_t> large = cursorSprite(20, 20), small = cursorSprite(4, 4);
    SETCURSOR(0, 0, large.data());
    SHOWCURS();
    CHANGECURS(2, 2, small.data());
    std::vector<uint8_t> expected = before;
    referenceSprite(expected, 318, 238, small, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(sameBytes(frameOf(video), expected));
    EXPECT_EQ(position(), Position(320, 240));
    HIDECURS();
    EXPECT_TRUE(sameBytes(frameOf(video), before));
}

TEST(Cursor, MoveRedrawsEvenInPlace) {
    // Drawing over a shown cursor is undone by the next hide; MOVECURS to the
    // same place hides and shows, so the bar under the cursor goes.
    std::span<uint8_t> video = startPatterned();
    const std::vector<uint8_t> before = frameOf(video);
    std::vector<uint8_t> sprite = cursorSprite(16, 16);
    SETCURSOR(0, 0, sprite.data());
    SHOWCURS();
    SETCOL(1);
    BAR(300, 230, 340, 250);
    MOVECURS(320, 240);
    std::vector<uint8_t> expected = before;
    // BAR includes both of its corners, hence the <= in these loops.
    for (int y = 230; y <= 250; ++y)
        for (int x = 300; x <= 340; ++x) expected[at(x, y)] = 1;
    // The hide puts back the whole saved block of 17 x 17 pixels, which removes the bar there. The
    // old picture, not the bar, therefore shows through the sprite's transparent diagonal and
    // along the spare column and line.
    for (int y = 240; y <= 256; ++y)
        for (int x = 320; x <= 336; ++x) expected[at(x, y)] = before[at(x, y)];
    referenceSprite(expected, 320, 240, sprite, 0, 0, kWidth, kHeight);
    EXPECT_TRUE(sameBytes(frameOf(video), expected));
}

// From (50, 300) the window pulls the cursor to (100, 200), so it is hidden at the old place and
// shown at the new one. At (150, 150) it is already inside, and the bar drawn over it must stay,
// which proves that no redraw took place.
TEST(Cursor, WindowRedrawsOnlyWhenThePositionChanges) {
    for (bool moves : {true, false}) {
        SCOPED_TRACE(moves ? "moved by the window" : "already inside");
        std::span<uint8_t> video = startPatterned();
        const std::vector<uint8_t> before = frameOf(video);
        std::vector<uint8_t> sprite = cursorSprite(16, 16);
        SETCURSOR(0, 0, sprite.data());
        MOVECURS(moves ? 50 : 150, moves ? 300 : 150);
        SHOWCURS();
        SETCOL(1);
        BAR(140, 140, 170, 170);  // over the cursor at (150, 150), not hidden first
        std::vector<uint8_t> drawn = frameOf(video);
        SETCURSWIN(100, 100, 200, 200);
        if (moves) {
            EXPECT_EQ(position(), Position(100, 200));
            std::vector<uint8_t> expected = drawn;
            // The block saved at the old position, 17 pixels each way, comes back; the bar lies
            // outside both cursor places and is kept.
            for (int y = 300; y <= 316; ++y)
                for (int x = 50; x <= 66; ++x) expected[at(x, y)] = before[at(x, y)];
            referenceSprite(expected, 100, 200, sprite, 0, 0, kWidth, kHeight);
            EXPECT_TRUE(sameBytes(frameOf(video), expected));
        } else {
            EXPECT_EQ(position(), Position(150, 150));
            EXPECT_TRUE(sameBytes(frameOf(video), drawn));
        }
    }
}

// SETCURSOR neither hides nor draws: the position returns to the centre while the first sprite
// stays on the screen. HIDECURS can still clean up because it goes by the saved block's own place
// and size, not by the current position or sprite.
TEST(Cursor, SetcursorWhileShownChangesFieldsOnly) {
    std::span<uint8_t> video = startPatterned();
    const std::vector<uint8_t> before = frameOf(video);
    std::vector<uint8_t> first = cursorSprite(16, 16), second = cursorSprite(8, 8);
    SETCURSOR(0, 0, first.data());
    MOVECURS(100, 100);
    SHOWCURS();
    const std::vector<uint8_t> shown = frameOf(video);
    SETCURSOR(0, 0, second.data());
    EXPECT_TRUE(sameBytes(frameOf(video), shown));
    EXPECT_TRUE(state().cursorVisible);
    EXPECT_EQ(position(), Position(320, 240));
    HIDECURS();  // puts back what was saved at (100, 100)
    EXPECT_TRUE(sameBytes(frameOf(video), before));
}

// The save buffer is replaced by one with guard bytes behind its 1024 bytes.
struct GuardedSave {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kCursorSaveSize + 4096, 0xC5);
    // The library's state now points into this object, so it has to outlive every show and hide of
    // its case.
    GuardedSave() { state().cursorSave = bytes.data(); }
    bool guardsIntact() const {
        return std::all_of(bytes.begin() + kCursorSaveSize, bytes.end(), [](uint8_t b) { return b == 0xC5; });
    }
};

// After the 4-byte header 1020 bytes are left for pixels, and lines are dropped from the bottom
// until the block fits. 29 x 33 needs 30 * 34 = 1020, an exact fit. 32 x 32 needs lines of 33
// bytes, and 1020 / 33 gives 30 of them. Clipping to the screen comes first: at (620, 470) a 64 x
// 64 sprite needs just 20 x 10. Only sprite rows covered by the saved block are drawn, since
// others could not be put back.
TEST(Cursor, SpritesBeyondTheSaveBufferAreShownCut) {
    struct Case {
        std::string name;
        int16_t w, h;
        Position at;
        int16_t savedWidth, savedHeight;  // of the saved block
        int spriteRows;                   // sprite rows drawn
    } cases[] = {
        {"29 x 33 fills the buffer exactly", 29, 33, {100, 100}, 30, 34, 33},
        {"30 x 30, the largest square", 30, 30, {100, 100}, 31, 31, 30},
        {"31 x 31 loses only the spare line", 31, 31, {100, 100}, 32, 31, 31},
        {"32 x 32 shows its top 30 rows", 32, 32, {100, 100}, 33, 30, 30},
        {"64 x 64", 64, 64, {100, 100}, 65, 15, 15},
        {"64 x 64 mostly off the bottom right fits", 64, 64, {620, 470}, 20, 10, 10},
        {"64 x 64 clipped at the top left", 64, 64, {-40, -40}, 25, 25, 24},
        {"as wide as the screen: one line", 1100, 2, {0, 0}, 640, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::span<uint8_t> video = startPatterned();
        GuardedSave save;
        const std::vector<uint8_t> before = frameOf(video);
        std::vector<uint8_t> sprite = cursorSprite(c.w, c.h);
        SETCURSOR(0, 0, sprite.data());
        SETCURSWIN(-100, -100, 800, 600);
        MOVECURS(c.at.first, c.at.second);
        SHOWCURS();
        EXPECT_TRUE(save.guardsIntact());
        int16_t header[2];
        std::memcpy(header, save.bytes.data(), 4);
        EXPECT_EQ(header[0], c.savedWidth);
        EXPECT_EQ(header[1], c.savedHeight);
        EXPECT_LE(4 + std::max(0, header[0] * header[1]), int(kCursorSaveSize));
        std::vector<uint8_t> expected = before;
        int top = std::max<int>(0, c.at.second);
        referenceSprite(expected, c.at.first, c.at.second, sprite, 0, 0, kWidth,
                        std::min(kHeight, top + c.savedHeight));
        EXPECT_TRUE(sameBytes(frameOf(video), expected));
        // Counts the rows from the screen itself, independently of the header: a row counts as
        // drawn once one of its pixels differs from the old picture.
        int drawnRows = 0;
        for (int j = 0; j < c.h; ++j) {
            int y = c.at.second + j;
            bool drawn = false;
            for (int i = 0; i < c.w && !drawn; ++i) {
                int x = c.at.first + i;
                // The bounds are tested first, as at() would otherwise index outside the frame for
                // the clipped cases.
                drawn = x >= 0 && x < kWidth && y >= 0 && y < kHeight && video[at(x, y)] != before[at(x, y)];
            }
            drawnRows += drawn;
        }
        EXPECT_EQ(drawnRows, c.spriteRows);
        HIDECURS();
        EXPECT_TRUE(sameBytes(frameOf(video), before));
    }
}

}  // namespace
}  // namespace quorvan::testing
