// BAR, PUTIMAGE and PUTSPR against SDL2's fill, opaque blit and colour-keyed
// blit on 8-bit surfaces: identical bytes for many random cases.
//
// Conventions mapped here: the library's rectangles have both corners
// included (SDL: x, y, w, h); its clip rectangle has exclusive right and
// bottom edges (SDL_SetClipRect: x, y, w, h); its sprites treat 0 as
// transparent (SDL: colour key 0). All surfaces share one palette so that
// SDL copies indices unchanged.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"

namespace quorvan::testing {
namespace {

// Surfaces made by wrap() only borrow their pixels, so freeing one leaves the vector behind it
// intact.
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The library draws into ours_ through a selector and SDL into theirs_ through screen_. Both start
// equal and get the same operation, so they must stay equal after every case. The selector and
// screen_ keep pointers to the vectors' storage, so neither vector may be resized or moved after
// SetUp.
class SdlDifferential : public ::testing::Test {
protected:
    void SetUp() override {
        startDrawingMachine();
        ours_.assign(kFrameBytes, 0);
        theirs_.assign(kFrameBytes, 0);
        SETVSEG(qv_machine_client_selector(ours_.data(), kFrameBytes));
        palette_ = SDL_AllocPalette(256);
        ASSERT_NE(palette_, nullptr);
        SDL_Color colors[256];
        for (int i = 0; i < 256; ++i) colors[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 255};
        SDL_SetPaletteColors(palette_, colors, 0, 256);
        screen_ = wrap(theirs_.data(), kWidth, kHeight);
        ASSERT_NE(screen_, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        // The surface goes first, while the palette and pixels it refers to still exist; left to
        // the member destructors, it would last beyond this function.
        screen_.reset();
        SDL_FreePalette(palette_);
    }

    // The pitch equals w because block rows have no padding. The pixels must outlive the surface,
    // and a failed creation comes back as null for the caller to check.
    Surface wrap(uint8_t* pixels, int w, int h) {
        Surface s(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 8, w, SDL_PIXELFORMAT_INDEX8));
        if (s) SDL_SetSurfacePalette(s.get(), palette_);
        return s;
    }

    void randomScreen() {
        for (uint32_t i = 0; i < kFrameBytes; ++i) ours_[i] = theirs_[i] = uint8_t(rng_());
    }
    // Both ends are included, and lo must not exceed hi.
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // A block of w x h pixels, about `transparent` percent of them 0.
    std::vector<uint8_t> randomBlock(int16_t w, int16_t h, int transparent) {
        std::vector<uint8_t> block = makeBlock(w, h);
        // Opaque pixels are drawn from 1 to 255, so zeros come from the percentage alone: 0 gives
        // none and 100 gives nothing else.
        for (size_t i = 4; i < block.size(); ++i) block[i] = uniform(0, 99) < transparent ? 0 : uint8_t(uniform(1, 255));
        return block;
    }

    static constexpr uint32_t kSeed = 0x5D12;
    // Each test runs on a new fixture, so the sequence restarts from kSeed and a reported case
    // number can be reproduced by running that test alone.
    std::mt19937 rng_{kSeed};
    std::vector<uint8_t> ours_, theirs_;
    SDL_Palette* palette_ = nullptr;
    Surface screen_;
};

TEST_F(SdlDifferential, BarMatchesFillRect) {
    int changed = 0;
    for (int n = 0; n < 400; ++n) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", case " + std::to_string(n));
        // Bars pile up in flat areas, so fresh noise is laid down every 50 cases.
        if (n % 50 == 0) randomScreen();
        int x1 = uniform(0, kWidth - 1), y1 = uniform(0, kHeight - 1);
        int x2 = uniform(x1 - 3, kWidth - 1), y2 = uniform(y1 - 3, kHeight - 1);  // some reversed
        uint8_t color = uint8_t(uniform(0, 255));
        const std::vector<uint8_t> before = ours_;
        SETCOL(color);
        BAR(x1, y1, x2, y2);
        // Inclusive corners need the + 1: x1 = 10 and x2 = 12 make w = 3, while x2 = x1 - 3 makes
        // w = -2.
        SDL_Rect r{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
        // SDL is left out for empty rectangles; the comparison below then requires BAR to have
        // drawn nothing.
        if (r.w > 0 && r.h > 0) {
            ASSERT_EQ(SDL_FillRect(screen_.get(), &r, color), 0) << SDL_GetError();
        }
        ASSERT_TRUE(sameBytes(ours_, theirs_));
        // Counting the cases that changed the screen keeps the test from passing when neither side
        // draws.
        changed += ours_ != before;
    }
    EXPECT_GT(changed, 100) << "too few cases drew anything";
}

TEST_F(SdlDifferential, PutimageMatchesAnOpaqueBlit) {
    randomScreen();
    int changed = 0;
    for (int n = 0; n < 300; ++n) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", case " + std::to_string(n));
        int16_t w = int16_t(uniform(1, n % 10 == 0 ? kWidth : 150)), h = int16_t(uniform(1, 150));
        // PUTIMAGE does not clip, so the position keeps the whole image on the screen; at w = 640
        // only x = 0 remains.
        int16_t x = int16_t(uniform(0, kWidth - w)), y = int16_t(uniform(0, kHeight - h));
        std::vector<uint8_t> image = randomBlock(w, h, 50);
        const std::vector<uint8_t> before = ours_;
        PUTIMAGE(x, y, image.data());
        // The pixels start after the 4-byte header.
        Surface source = wrap(image.data() + 4, w, h);
        ASSERT_NE(source, nullptr) << SDL_GetError();
        SDL_SetSurfaceBlendMode(source.get(), SDL_BLENDMODE_NONE);
        // SDL uses only x and y of the target rectangle and writes the clipped result back into
        // it, so it is built anew for each blit.
        SDL_Rect at{x, y, 0, 0};
        ASSERT_EQ(SDL_BlitSurface(source.get(), nullptr, screen_.get(), &at), 0) << SDL_GetError();
        ASSERT_TRUE(sameBytes(ours_, theirs_));
        changed += ours_ != before;
    }
    EXPECT_GT(changed, 100) << "too few cases drew anything";
}

TEST_F(SdlDifferential, PutsprMatchesAColourKeyedBlitUnderAClipRectangle) {
    randomScreen();
    int changed = 0;
    for (int n = 0; n < 600; ++n) {
        SCOPED_TRACE("seed " + std::to_string(kSeed) + ", case " + std::to_string(n));
        int16_t w = int16_t(uniform(1, n % 20 == 0 ? 400 : 80)), h = int16_t(uniform(1, n % 20 == 0 ? 300 : 80));
        // The range runs from entirely off the left or top to entirely off the right or bottom,
        // with the partly visible positions between.
        int16_t x = int16_t(uniform(-w - 5, kWidth + 5)), y = int16_t(uniform(-h - 5, kHeight + 5));
        // Clip rectangles inside the screen, some empty or reversed.
        int16_t cx1 = int16_t(uniform(0, kWidth - 1)), cy1 = int16_t(uniform(0, kHeight - 1));
        int16_t cx2 = int16_t(uniform(std::max(0, cx1 - 10), kWidth)), cy2 = int16_t(uniform(std::max(0, cy1 - 10), kHeight));
        if (n % 4 == 0) cx1 = 0, cy1 = 0, cx2 = kWidth, cy2 = kHeight;
        // Remainder 0 pairs half-transparent sprites with the full-screen clip; 1 is fully opaque,
        // 2 fully transparent and 3 nine tenths transparent.
        std::vector<uint8_t> sprite = randomBlock(w, h, std::array{50, 0, 100, 90}[n % 4]);

        const std::vector<uint8_t> before = ours_;
        SETCLIP(cx1, cy1, cx2, cy2);
        PUTSPR(x, y, sprite.data());

        Surface source = wrap(sprite.data() + 4, w, h);
        ASSERT_NE(source, nullptr) << SDL_GetError();
        SDL_SetColorKey(source.get(), SDL_TRUE, 0);
        // The right and bottom edges are exclusive, so there is no + 1 here: cx1 = 10 and cx2 = 12
        // clip to two columns, and cx2 = cx1 leaves none.
        SDL_Rect clip{cx1, cy1, cx2 - cx1, cy2 - cy1};
        if (clip.w > 0 && clip.h > 0) {
            SDL_SetClipRect(screen_.get(), &clip);
            SDL_Rect at{x, y, 0, 0};
            ASSERT_EQ(SDL_BlitSurface(source.get(), nullptr, screen_.get(), &at), 0) << SDL_GetError();
            SDL_SetClipRect(screen_.get(), nullptr);
        }
        ASSERT_TRUE(sameBytes(ours_, theirs_));
        changed += ours_ != before;
    }
    // The 150 fully transparent cases can never change the screen, and empty clips or sprites off
    // the screen add more, so the bound sits far below 600.
    EXPECT_GT(changed, 100) << "too few cases drew anything";
}

}  // namespace
}  // namespace quorvan::testing
