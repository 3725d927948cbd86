// Drawing through a selector that covers a small client buffer with guard
// bytes on both sides: whatever the coordinates, sizes or clip rectangle, the
// guards stay intact and every byte inside is what a byte-by-byte model of the
// address rule says.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "draw/drawing_machine.h"
#include "frame/library_state.h"

namespace quorvan::testing {
namespace {

// Each fixture test makes the same call on the library and on Model, a slow byte-by-byte
// counterpart, and then compares the buffer with the model and looks at the guards. SetUp lays out
// guard, inner buffer and guard in one vector, copies the inner part into the model and points
// drawing at it through a selector. Nothing is reset between the steps of a test, so library and
// model must stay in step from one call to the next.
constexpr uint32_t kGuard = 8192;
constexpr uint32_t kInner = 640 * 20 + 37;  // twenty lines and a bit, odd
constexpr uint8_t kGuardByte = 0xA5;

// The memory behind the selector as the model sees it: writes past the end are
// dropped; offsets are 32-bit and each run stops where the memory ends.
struct Model {
    std::vector<uint8_t> bytes;
    uint32_t bytesPerLine = 640;
    int16_t logicalWidth = 640;

    // Coordinates are taken as unsigned 16-bit numbers, so a negative one lands far past the
    // buffer, not before it: (-1, 0) gives offset 65535.
    static uint32_t address(int16_t x, int16_t y, uint32_t bpl) {
        return uint32_t(uint16_t(y)) * bpl + uint16_t(x);
    }
    // The sum is 64 bits wide so that a run starting just below 2^32 does not come round to offset
    // 0. The last row of the 30000 x 60 sprite starts 7840 bytes below 2^32, and its pixels from
    // column 7840 on are dropped too.
    void put(uint32_t rowStart, int64_t i, uint8_t v) {
        uint64_t offset = uint64_t(rowStart) + uint64_t(i);
        if (offset < bytes.size()) bytes[offset] = v;
    }
    void bar(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c) {
        // Counts come from the signed coordinates: -5 to 5 is 11 columns. With x2 below x1 the
        // count is zero or less and nothing is drawn; unlike rect, bar does not swap its corners.
        int64_t cols = int64_t(x2) - x1 + 1, rows = int64_t(y2) - y1 + 1;
        uint32_t row = address(x1, y1, bytesPerLine);
        for (int64_t r = 0; r < rows; ++r, row += bytesPerLine)
            for (int64_t i = 0; i < cols && uint64_t(row) + i < bytes.size(); ++i) put(row, i, c);
    }
    void rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t c) {
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        bar(x1, y1, x2, y1, c);
        bar(x1, y2, x2, y2, c);
        bar(x1, y1, x1, y2, c);
        bar(x2, y1, x2, y2, c);
    }
    void putImage(int16_t x, int16_t y, const std::vector<uint8_t>& block) {
        int w = blockWidth(block), h = blockHeight(block);
        uint32_t row = address(x, y, bytesPerLine);
        // A row may be cut at the end of the memory, but the source index still advances by the
        // full width for each row.
        for (int r = 0; r < h; ++r, row += bytesPerLine)
            for (int i = 0; i < w && uint64_t(row) + i < bytes.size(); ++i) put(row, i, block[4 + size_t(r) * w + i]);
    }
    void sprite(int16_t x, int16_t y, const std::vector<uint8_t>& block, int cx1, int cy1, int cx2, int cy2) {
        int w = blockWidth(block), h = blockHeight(block);
        for (int r = 0; r < h; ++r) {
            if (y + r < cy1 || y + r >= cy2) continue;
            // The first drawn row is addressed with the logical width, later
            // ones bytesPerLine apart.
            int firstRow = std::max(0, cy1 - y), firstCol = std::max(0, cx1 - x);
            int64_t first = int64_t(y + firstRow) * logicalWidth + (x + firstCol);
            uint32_t row = uint32_t(uint64_t(first)) + uint32_t(r - firstRow) * bytesPerLine;
            for (int i = firstCol; i < w && x + i < cx2; ++i) {
                uint8_t v = block[4 + size_t(r) * w + i];
                // The row address already includes the skipped columns, hence i - firstCol. Zero
                // pixels are transparent and leave the old byte.
                if (v != 0) put(row, i - firstCol, v);
            }
        }
    }
};

class GuardedMemory : public ::testing::Test {
protected:
    void SetUp() override {
        startDrawingMachine();
        all_.assign(kGuard + kInner + kGuard, kGuardByte);
        // Neighbouring bytes differ, so a read or write that is off by one shows up in the
        // comparison.
        for (uint32_t i = 0; i < kInner; ++i) all_[kGuard + i] = uint8_t(i * 13 + 1);
        model_.bytes.assign(all_.begin() + kGuard, all_.begin() + kGuard + kInner);
        // The selector points into all_, so the vector must not be resized from here on. Its size
        // is exactly kInner, which makes the first guard byte the first one out of reach.
        uint16_t selector = qv_machine_client_selector(all_.data() + kGuard, kInner);
        ASSERT_NE(selector, 0);
        ASSERT_EQ(qv_machine_selector_size(selector), kInner);
        SETVSEG(selector);
    }
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next step.
    void check(const std::string& what) {
        SCOPED_TRACE(what);
        for (uint32_t i = 0; i < kGuard; ++i) {
            ASSERT_EQ(all_[i], kGuardByte) << "guard before the buffer, byte " << i;
            ASSERT_EQ(all_[kGuard + kInner + i], kGuardByte) << "guard after the buffer, byte " << i;
        }
        ASSERT_TRUE(sameBytes(std::span(all_).subspan(kGuard, kInner), model_.bytes));
    }
    std::vector<uint8_t> all_;
    Model model_;
};

std::vector<uint8_t> patterned(int16_t w, int16_t h, bool withZeros) {
    std::vector<uint8_t> block = makeBlock(w, h);
    // The pixel values run from 1 to 251, so zeros appear only where withZeros asks for them, at
    // every third byte of the block.
    for (size_t i = 4; i < block.size(); ++i) block[i] = withZeros && i % 3 == 0 ? 0 : uint8_t(1 + i % 251);
    return block;
}

// A client page followed by one that cannot be read or written: any access
// past the page faults, in the plain build too.
class PageBeforeAHole {
public:
    PageBeforeAHole() {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        void* map = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap failed");
        mapping_ = static_cast<uint8_t*>(map);
        mprotect(mapping_ + page_, page_, PROT_NONE);
    }
    ~PageBeforeAHole() { munmap(mapping_, 2 * page_); }
    PageBeforeAHole(const PageBeforeAHole&) = delete;
    PageBeforeAHole& operator=(const PageBeforeAHole&) = delete;
    // The last `size` bytes before the hole.
    uint8_t* last(uint32_t size) const { return mapping_ + page_ - size; }

private:
    size_t page_ = 0;
    uint8_t* mapping_ = nullptr;
};

// Sprites of one row whose last pixel is the selector's last byte, the page
// after it unreadable: every width draws exactly its pixels and touches
// nothing beyond, whichever row form the CPU picks.
TEST(GuardedPage, OneRowSpritesEndingAtTheLastByteOfTheSelector) {
    constexpr uint32_t kSelectorBytes = 4096;
    startDrawingMachine();
    PageBeforeAHole hole;
    uint8_t* memory = hole.last(kSelectorBytes);
    for (uint32_t i = 0; i < kSelectorBytes; ++i) memory[i] = static_cast<uint8_t>(i * 7 + 3);
    const uint16_t selector = qv_machine_client_selector(memory, kSelectorBytes);
    ASSERT_NE(selector, 0);
    SETVSEG(selector);
    SETPARAMS(static_cast<int16_t>(kSelectorBytes), 1);
    SETCLIP(0, 0, static_cast<int16_t>(kSelectorBytes), 1);
    for (int16_t w : {int16_t{8}, int16_t{1}, int16_t{4}, int16_t{7}, int16_t{9}, int16_t{15}, int16_t{16},
                      int16_t{17}, int16_t{31}, int16_t{32}, int16_t{33}, int16_t{64}}) {
        std::vector<uint8_t> sprite = patterned(w, 1, true);
        std::vector<uint8_t> expected(memory, memory + kSelectorBytes);
        for (int16_t i = 0; i < w; ++i) {
            const uint8_t v = sprite[4 + static_cast<size_t>(i)];
            if (v != 0) expected[kSelectorBytes - static_cast<uint32_t>(w) + static_cast<uint32_t>(i)] = v;
        }
        PUTSPR(static_cast<int16_t>(kSelectorBytes - static_cast<uint32_t>(w)), 0, sprite.data());
        ASSERT_TRUE(sameBytes(std::span<const uint8_t>(memory, kSelectorBytes), expected)) << w << " x 1";
    }
}

// The table probes both kinds of edge. The last byte of the buffer is (36, 20), at 20 * 640 + 36 =
// 12836, so the bar from column 36 to 40 writes one pixel and the one at column 37 none. The bar
// from -5 to 5 writes nothing at all, because its start address has already wrapped far past the
// end.
TEST_F(GuardedMemory, PrimitivesAtExtremeCoordinates) {
    const int16_t lo = -32768, hi = 32767;
    struct Case {
        int16_t x1, y1, x2, y2;
    } bars[] = {
        {lo, lo, hi, hi}, {0, 0, hi, hi}, {-5, -5, 5, 5}, {600, 0, hi, 3}, {0, 19, 639, hi},
        {hi, hi, hi, hi}, {-1, -1, -1, -1}, {36, 20, 40, 20}, {37, 20, 37, 20}, {lo, 0, -1, 25},
    };
    uint8_t color = 1;
    for (const Case& b : bars) {
        std::string name = std::to_string(b.x1) + "," + std::to_string(b.y1) + "," + std::to_string(b.x2) + "," +
                           std::to_string(b.y2);
        // A new colour for each call keeps its pixels apart from those of the calls before.
        SETCOL(++color);
        BAR(b.x1, b.y1, b.x2, b.y2);
        model_.bar(b.x1, b.y1, b.x2, b.y2, color);
        check("BAR " + name);
        SETCOL(++color);
        // The corners go in reversed, so RECT has to put them in order itself.
        RECT(b.x2, b.y2, b.x1, b.y1);
        model_.rect(b.x2, b.y2, b.x1, b.y1, color);
        check("RECT " + name);
        SETCOL(++color);
        HLINE(b.x1, b.x2, b.y1);
        model_.bar(b.x1, b.y1, b.x2, b.y1, color);
        check("HLINE " + name);
        SETCOL(++color);
        VLINE(b.x1, b.y1, b.y2);
        model_.bar(b.x1, b.y1, b.x1, b.y2, color);
        check("VLINE " + name);
        SETCOL(++color);
        PUTP(b.x2, b.y2);
        model_.bar(b.x2, b.y2, b.x2, b.y2, color);
        check("PUTP " + name);
    }
    // videoSize (640 x 480) is far larger than the buffer: every byte of it is
    // covered by a word CLEAR writes, the last one only in its lower half.
    SETCOL(0x77);
    CLEAR();
    // CLEAR runs through the memory without regard to lines, so one row of kInner pixels models
    // it.
    model_.bar(0, 0, kInner - 1, 0, 0x77);
    check("CLEAR");
}

TEST_F(GuardedMemory, HugeImagesAndExtremePositions) {
    // Rows of 32767 pixels are far longer than a 640-byte line and overwrite one another, so the
    // result depends on drawing them from top to bottom.
    std::vector<uint8_t> huge = patterned(32767, 3, false);
    std::vector<uint8_t> tall = patterned(3, 32767, false);
    for (auto [x, y] : std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {-1, -1}, {600, 15}, {-32768, 0}, {0, 19}, {32767, 32767}}) {
        std::string at = std::to_string(x) + "," + std::to_string(y);
        PUTIMAGE(x, y, huge.data());
        model_.putImage(x, y, huge);
        check("PUTIMAGE wide at " + at);
        PUTIMAGE(x, y, tall.data());
        model_.putImage(x, y, tall);
        check("PUTIMAGE tall at " + at);
    }
    // GETIMAGE reads only inside the memory; the rest of the client's buffer
    // stays as it was.
    std::vector<uint8_t> out(4 + 32767 * 3, 0xEE);
    GETIMAGE(0, 0, 32766, 2, out.data());
    EXPECT_EQ(blockWidth(out), 32767);
    EXPECT_EQ(blockHeight(out), 3);
    for (int r = 0; r < 3; ++r)
        for (uint32_t i = 0; i < 32767; ++i) {
            uint64_t offset = uint64_t(r) * 640 + i;
            // Row 2 starts at offset 1280, so from column 11557 on it lies past the 12837 bytes
            // and keeps the EEh fill.
            uint8_t expected = offset < kInner ? model_.bytes[offset] : 0xEE;
            ASSERT_EQ(out[4 + r * 32767 + i], expected) << "row " << r << ", column " << i;
        }
    check("GETIMAGE");
}

TEST_F(GuardedMemory, SpritesUnderFarAwayClipRectangles) {
    struct Case {
        std::string name;
        int16_t clip[4];
        int16_t x, y, w, h;
    } cases[] = {
        {"whole 16-bit plane, sprite at the far corner", {-32768, -32768, 32767, 32767}, -32768, -32768, 300, 300},
        {"whole plane, sprite at the origin", {-32768, -32768, 32767, 32767}, 0, 0, 300, 300},
        {"whole plane, sprite left of the origin", {-32768, -32768, 32767, 32767}, -100, 5, 300, 300},
        {"whole plane, sprite far right", {-32768, -32768, 32767, 32767}, 32000, 0, 1000, 40},
        {"whole plane, huge sprite", {-32768, -32768, 32767, 32767}, -20000, -40, 30000, 60},
        {"clip far outside", {10000, 10000, 20000, 20000}, 9990, 9990, 30, 30},
        {"clip left of the memory", {-30000, 0, -100, 100}, -30010, 2, 400, 10},
    };
    for (const Case& c : cases) {
        // The right and lower clip edges are exclusive. The clip must be set before PUTSPR, which
        // takes no rectangle of its own.
        SETCLIP(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        std::vector<uint8_t> sprite = patterned(c.w, c.h, true);
        PUTSPR(c.x, c.y, sprite.data());
        model_.sprite(c.x, c.y, sprite, c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
        check(c.name);
    }
}

TEST_F(GuardedMemory, CursorOnAHugeLogicalScreen) {
    // A logical screen of 32767 x 32767 over a buffer of twenty lines: the
    // cursor is saved, drawn and restored wherever it goes.
    SETPARAMS(32767, 32767);
    model_.logicalWidth = 32767;
    std::vector<uint8_t> sprite = patterned(16, 16, true);
    SETCURSOR(0, 0, sprite.data());
    SETCURSWIN(-32768, -32768, 32767, 32767);
    // Only (0, 0) and (-8, -8) put pixels in the buffer. At (630, 10) the first row already starts
    // at 10 * 32767 + 630 = 328300, far beyond it.
    for (auto [x, y] : std::vector<std::pair<int16_t, int16_t>>{
             {0, 0}, {-8, -8}, {630, 10}, {5, 18}, {32760, 0}, {32767, 32767}, {-32768, -32768}, {16383, 16383}}) {
        std::string at = std::to_string(x) + "," + std::to_string(y);
        MOVECURS(x, y);
        SHOWCURS();
        // The cursor goes onto a copy, so model_ keeps the background that HIDECURS has to bring
        // back. The cursor is cut at the edges of the logical screen, although its window reaches
        // to -32768.
        Model shown = model_;
        shown.sprite(x, y, sprite, 0, 0, 32767, 32767);
        ASSERT_TRUE(sameBytes(std::span(all_).subspan(kGuard, kInner), shown.bytes)) << at;
        HIDECURS();
        check("cursor at " + at);
    }
}

TEST(NoMemory, DrawingThroughAnEmptySelectorTouchesNothing) {
    startDrawingMachine();
    SETVSEG(0);
    std::vector<uint8_t> sprite = patterned(8, 8, true), buffer(4 + 64, 0xEE);
    SETCOL(3);
    CLEAR();
    PUTP(0, 0);
    BAR(0, 0, 100, 100);
    RECT(0, 0, 10, 10);
    PUTIMAGE(0, 0, sprite.data());
    PUTSPR(0, 0, sprite.data());
    GETIMAGE(0, 0, 7, 7, buffer.data());
    // The count skips the four header bytes and covers the 8 x 8 pixels, none of which GETIMAGE
    // may fill without memory to read.
    EXPECT_EQ(std::count(buffer.begin() + 4, buffer.end(), 0xEE), 64);
}

}  // namespace
}  // namespace quorvan::testing
