// qv_machine_picture_xrgb: the monitor picture as XRGB8888 rows at the
// caller's pitch, the same colours as the RGB picture in every kind of mode.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/physical_memory.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {
namespace {

// A nonzero vbeMode wins and biosMode is then ignored. Bit 14 (0x4000) asks for the linear frame
// buffer, so 0x4101 and 0x0101 are the same mode with linear and with banked access.
struct ModeCase {
    const char* name;
    uint16_t vbeMode;  // 0: BIOS mode
    uint8_t biosMode;
};

// Random bytes in the memory the mode shows, a random palette and a pixel
// mask, so that every index and colour path shows.
void fillShownMemory(emulated::EmulatedPc& pc, std::mt19937& rng) {
    for (uint8_t& b : pc.memory().video) b = static_cast<uint8_t>(rng());
    uint8_t* conventional = pc.memory().conventional.data();
    // The graphics window and the colour text buffer are addresses in conventional memory, apart
    // from the video array, so both are filled. The loop stops 32 KB past the start of the colour
    // text buffer.
    for (uint32_t a = emulated::kGraphicsWindow; a < emulated::kColorTextBuffer + 0x8000; ++a) {
        conventional[a] = static_cast<uint8_t>(rng());
    }
    qv_machine_outp(0x3C8, 0);
    // 256 entries of red, green and blue make 768 writes; the DAC steps to the next entry by
    // itself after each third one. Components have six bits, hence the mask of 63.
    for (int i = 0; i < 768; ++i) qv_machine_outp(0x3C9, static_cast<uint8_t>(rng() & 63));
    // The mask clears bit 6 of every index on its way to the palette: 0x47 is shown with the
    // colour of entry 0x07.
    qv_machine_outp(0x3C6, 0xBF);
}

TEST(PictureXrgb, EqualsTheRgbPictureInEveryKindOfMode) {
    const ModeCase cases[] = {
        {"text 80 x 25", 0, 3},  {"text 40 x 25", 0, 1},     {"monochrome text", 0, 7}, {"13h", 0, 0x13},
        {"planar 12h", 0, 0x12}, {"VBE 100h", 0x4100, 0},    {"VBE 101h", 0x4101, 0},   {"VBE 105h", 0x4105, 0},
        {"VBE 150h", 0x4150, 0}, {"VBE 101h banked", 0x0101, 0},
    };
    std::mt19937 rng(11);
    for (const ModeCase& c : cases) {
        emulated::EmulatedPc& pc = startMachineWithManualClock();
        if (c.vbeMode) SETVESAMODE(c.vbeMode); else SETMODE(c.biosMode);
        fillShownMemory(pc, rng);
        if (c.vbeMode == 0x4101) {
            SETPARAMS(640, 480);
            SETVIRTUAL(1024, 1024, 16);  // a longer scan line, panned, split
            SCROLLTO(3, 5);
        }
        uint16_t w = 0, h = 0;
        // A null buffer only asks for the size, which the vector below needs.
        ASSERT_EQ(qv_machine_picture(nullptr, 0, &w, &h), 1) << c.name;
        std::vector<uint8_t> rgb(size_t{w} * h * 3);
        ASSERT_EQ(qv_machine_picture(rgb.data(), rgb.size(), &w, &h), 1) << c.name;

        // Multiples of 4 keep pitch / 4 exact: the rows end in no, one or fifteen spare pixels.
        for (size_t extra : {size_t{0}, size_t{4}, size_t{60}}) {
            const size_t pitch = size_t{w} * 4 + extra;
            // The top byte of the filler also exposes a pixel that was never written, as the
            // expected values have 0 there.
            std::vector<uint32_t> xrgb(pitch / 4 * h, 0xA5A5A5A5u);
            uint16_t xw = 0, xh = 0;
            ASSERT_EQ(qv_machine_picture_xrgb(xrgb.data(), pitch, &xw, &xh), 1) << c.name;
            ASSERT_EQ(xw, w);
            ASSERT_EQ(xh, h);
            for (uint32_t y = 0; y < h; ++y) {
                for (uint32_t x = 0; x < pitch / 4; ++x) {
                    const uint32_t got = xrgb[size_t{y} * (pitch / 4) + x];
                    if (x >= w) {
                        ASSERT_EQ(got, 0xA5A5A5A5u) << c.name << ": padding written at " << x << ", " << y;
                        continue;
                    }
                    const uint8_t* p = &rgb[(size_t{y} * w + x) * 3];
                    // Bytes 0x10, 0x20, 0x30 in the RGB picture must give 0x00102030.
                    const uint32_t want = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
                    ASSERT_EQ(got, want) << c.name << " at " << x << ", " << y << ", pitch " << pitch;
                }
            }
        }
    }
}

TEST(PictureXrgb, RefusesAPitchOrBufferThatDoesNotFitAndWritesNothing) {
    startMachine();
    SETVESAMODE(0x4101);
    uint16_t w = 0, h = 0;
    ASSERT_EQ(qv_machine_picture_xrgb(nullptr, 0, &w, &h), 1);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The spare bytes let the case at offset 1 end inside the vector.
    std::vector<uint8_t> bytes(size_t{w} * 4 * h + 8, 0x5A);
    const std::vector<uint8_t> untouched = bytes;
    struct Case {
        const char* name;
        size_t offset;
        size_t pitch;
    };
    // With w at 640 the pitches are 2556, 2562, 2560 and 0.
    const Case cases[] = {
        {"a pitch one pixel short", 0, size_t{w} * 4 - 4},
        {"a pitch that is no multiple of 4", 0, size_t{w} * 4 + 2},
        {"a buffer that is not 4-byte aligned", 1, size_t{w} * 4},
        {"no pitch", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qv_machine_picture_xrgb(bytes.data() + c.offset, c.pitch, &w, &h), 0) << c.name;
        EXPECT_EQ(bytes, untouched) << c.name;
    }
}

}  // namespace
}  // namespace quorvan::testing
