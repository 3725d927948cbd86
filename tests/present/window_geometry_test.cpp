// How the window sizes and scales a picture, and maps the mouse back.
#include <gtest/gtest.h>

#include <map>

#include "platform/emulated/snapshot.h"
#include "present/scaled_frame.h"
#include "present/window_geometry.h"

namespace quorvan::present {
namespace {

// A scale of 0 asks for the largest whole factor at which both sides fit the desktop; any other
// value is a request. Unless square is set, a picture flatter than 4:3 is made taller to reach
// that shape.
TEST(WindowGeometry, WholeFactorsThatFitTheDesktop) {
    struct Case {
        uint16_t width, height;
        unsigned scale;
        bool square;
        uint32_t expectScale, expectWidth, expectHeight;
        // Only the last case names a desktop of its own; the others fall back to 1920 x 1080.
        uint32_t desktopWidth = 1920, desktopHeight = 1080;
    };
    // 320 x 200 counts as 320 x 240 when not square: 1080 / 240 gives 4, so 1280 x 960. Square,
    // 1080 / 200 gives 5, so 1600 x 1000. Pictures taller than 4:3 keep their lines: 320 x 400
    // becomes 640 x 800 and 1280 x 1024 stays as it is, since 4:3 would mean dropping lines.
    const Case cases[] = {
        {640, 480, 0, false, 2, 1280, 960},   {320, 200, 0, false, 4, 1280, 960},
        {320, 200, 0, true, 5, 1600, 1000},   {640, 400, 0, false, 2, 1280, 960},
        {1280, 1024, 0, false, 1, 1280, 1024}, {1600, 1200, 0, false, 1, 1600, 1200},  // never below 1
        {320, 240, 3, false, 3, 960, 720},    {640, 480, 2, false, 2, 1280, 960},      // a chosen scale holds
        {320, 400, 0, false, 2, 640, 800},    {512, 384, 0, false, 2, 1024, 768},
        {640, 480, 0, false, 3, 1920, 1440, 1920, 1440},  // a desktop exactly three times the picture
    };
    for (const Case& c : cases) {
        WindowSettings s{c.scale, c.square};
        WindowGeometry g = windowGeometry(c.width, c.height, s, c.desktopWidth, c.desktopHeight);
        EXPECT_EQ(g.scale, c.expectScale) << c.width << "x" << c.height << " on " << c.desktopHeight;
        EXPECT_EQ(g.width, c.expectWidth) << c.width << "x" << c.height;
        EXPECT_EQ(g.height, c.expectHeight) << c.width << "x" << c.height;
    }
}

// A chosen scale that would make the window larger than the desktop is cut
// to the largest that fits, with one line that says so.
TEST(WindowGeometry, AChosenScaleTooLargeForTheDesktopIsCut) {
    struct Case {
        uint16_t width, height;
        unsigned scale;
        uint32_t desktopWidth, desktopHeight;
        unsigned expectScale;
        const char* notice;  // empty: none
    };
    // The sizes in the notices are those of the 4:3 window: 320 x 200 at 16 is 5120 wide and 240 *
    // 16 = 3840 high. A notice is due only when the scale changes, so 1600 x 1200 at 1 stays
    // silent though it exceeds the desktop.
    const Case cases[] = {
        {1024, 768, 16, 1024, 768, 1,
         "QUORVAN: QUORVAN_SCALE=16 makes a 16384 x 12288 window, larger than the 1024 x 768 desktop; using 1."},
        {640, 480, 16, 1024, 768, 1,
         "QUORVAN: QUORVAN_SCALE=16 makes a 10240 x 7680 window, larger than the 1024 x 768 desktop; using 1."},
        {640, 480, 3, 1920, 1080, 2,
         "QUORVAN: QUORVAN_SCALE=3 makes a 1920 x 1440 window, larger than the 1920 x 1080 desktop; using 2."},
        {320, 200, 16, 1920, 1080, 4,
         "QUORVAN: QUORVAN_SCALE=16 makes a 5120 x 3840 window, larger than the 1920 x 1080 desktop; using 4."},
        {640, 480, 3, 1920, 1440, 3, ""},   // exactly the desktop
        {640, 480, 0, 1920, 1440, 3, ""},   // the largest that fits
        {1600, 1200, 1, 1024, 768, 1, ""},  // never below 1, and nothing to say
        {1600, 1200, 2, 1024, 768, 1,
         "QUORVAN: QUORVAN_SCALE=2 makes a 3200 x 2400 window, larger than the 1024 x 768 desktop; using 1."},
    };
    for (const Case& c : cases) {
        // The string starts filled so that the cases expecting no notice also prove that the call
        // empties it.
        std::string notice = "before";
        WindowGeometry g = windowGeometry(c.width, c.height, {c.scale, false}, c.desktopWidth, c.desktopHeight, &notice);
        EXPECT_EQ(g.scale, c.expectScale) << c.width << "x" << c.height << " at " << c.scale;
        EXPECT_EQ(g.width, uint32_t{c.width} * c.expectScale);
        EXPECT_EQ(notice, c.notice);
    }
}

// 200 lines spread over 240 rows: 40 lines must appear twice and 160 once.
TEST(WindowGeometry, FourToThreeShowsEveryLineOnceOrTwiceInOrder) {
    WindowGeometry g = windowGeometry(320, 200, {1, false}, 1920, 1080);
    ASSERT_EQ(g.height, 240u);
    std::map<uint32_t, int> rows;
    uint32_t previous = 0;
    for (uint32_t row = 0; row < g.height; ++row) {
        uint32_t line = pictureLineOfRow(g, row);
        EXPECT_GE(line, previous);
        previous = line;
        ++rows[line];
    }
    // A line that was skipped would have no entry in the map, so the count of keys catches it.
    ASSERT_EQ(rows.size(), 200u);
    for (const auto& [line, count] : rows) EXPECT_TRUE(count == 1 || count == 2) << line;
    // At 5 across, every line is exactly 6 rows.
    WindowGeometry five = windowGeometry(320, 200, {5, false}, 1920, 1200);
    // The desktop is 1200 high here because 5 * 240 needs all of it; on 1080 the scale would be
    // cut to 4. Then 1200 / 200 = 6 rows a line.
    for (uint32_t row = 0; row < five.height; ++row) EXPECT_EQ(pictureLineOfRow(five, row), row / 6);
}

TEST(WindowGeometry, WindowPointsMapBackToPicturePixels) {
    WindowGeometry g = windowGeometry(320, 200, {2, false}, 1920, 1080);  // 640 x 480
    struct Case {
        int32_t x, y;
        uint32_t windowWidth, windowHeight;
        int32_t px, py;
    };
    const Case cases[] = {
        {0, 0, 640, 480, 0, 0},       {639, 479, 640, 480, 319, 199}, {2, 12, 640, 480, 1, 5},
        {-1, -1, 640, 480, -1, -1},   {640, 480, 640, 480, 320, 200}, {1279, 959, 1280, 960, 319, 199},
    };
    for (const Case& c : cases) {
        PicturePoint p = picturePointOf(g, c.x, c.y, c.windowWidth, c.windowHeight);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
    }
}

TEST(ScaledFrame, RepeatsPixelsAcrossAndLinesDown) {
    emulated::Snapshot s;
    s.width = 3;
    s.height = 2;
    s.indices = {0, 1, 2, 2, 1, 0};
    s.palette[0] = {0, 0, 0};
    s.palette[1] = {255, 0, 0};
    s.palette[2] = {0x12, 0x34, 0x56};
    WindowGeometry g{3, 2, 2, 6, 4};
    // Rows are 8 pixels apart but the picture fills only 6, so the last two of each row must keep
    // the filler value.
    std::vector<uint32_t> out(8 * 4, 0xDEADBEEF);
    drawScaledFrame(s, g, out.data(), 8);
    // Output pixels hold red in bits 16-23, green in 8-15 and blue in 0-7, with the top byte zero.
    const uint32_t a = 0, b = 0xFF0000, c = 0x123456, x = 0xDEADBEEF;
    std::vector<uint32_t> expected = {a, a, b, b, c, c, x, x, a, a, b, b, c, c, x, x,
                                      c, c, b, b, a, a, x, x, c, c, b, b, a, a, x, x};
    EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace quorvan::present
