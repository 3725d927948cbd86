// The font table: loading from files, registering blocks, choosing and
// finding fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/library_state.h"
#include "quorvan.h"
#include "support/test_machine.h"
#include "text/font_image.h"

namespace quorvan::testing {
namespace {

// Font numbers start at 1 and 0 stands for no font, so `number` must be at least 1.
const FontRecord& slot(int number) { return state().fontTable[number - 1]; }

void loadFont(const std::string& path, int32_t position = 0) {
    std::vector<uint8_t> name = pstr(path);
    LOADFONT(name.data(), position);
}

// Gives 0 when no font has the name.
int16_t fontNumber(const std::string& name) {
    std::vector<uint8_t> s = pstr(name);
    return GETFONTNUM(s.data());
}

TEST(FontTable, StartsEmptyAndFindsNothing) {
    startMachine();
    EXPECT_EQ(state().fontCount, 0);
    EXPECT_EQ(state().currentFont, 0);
    // The empty name must fail too: an unused slot is not to be taken for a font without a name.
    for (const char* name : {"", "A", "Font"}) EXPECT_EQ(fontNumber(name), 0) << name;
}

TEST(FontTable, TenFontsLoadAndEachBecomesCurrent) {
    startMachine();
    TempDir dir;
    for (int i = 1; i <= 10; ++i) {
        // Each font gets its own number as advance, so a header stored in the wrong slot shows.
        FontImage font("F" + std::to_string(i), 8, 4, 8, static_cast<uint8_t>(i));
        loadFont(dir.write("font" + std::to_string(i), font.bytes()));
        EXPECT_EQ(state().fontCount, i);
        EXPECT_EQ(state().currentFont, i);
        EXPECT_EQ(slot(i).header.advance[0], i);
        EXPECT_EQ(std::memcmp(&slot(i).header, font.data(), sizeof(FontHeader)), 0);
        // The glyphs follow the 240-byte header: 224 codes, 32 to 255, of 8 bytes each, 1,792
        // bytes in all.
        EXPECT_EQ(std::memcmp(slot(i).glyphs, font.data() + 240, 224 * 8), 0);
    }
    // Asked only after the last load, so this also shows that later fonts left the earlier names
    // alone.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(fontNumber("F" + std::to_string(i)), i);
}

TEST(FontTable, LoadReadsHeaderThenGlyphsAndClosesTheFile) {
    RecordingPlatform& pc = startRecordedMachine();
    TempDir dir;
    FontImage font("Calls", 8, 4, 9);
    std::string path = dir.write("calls", font.bytes());
    // Drops the calls made while starting up, so that index 0 is the first call of the load
    // itself.
    pc.calls().clear();
    loadFont(path, 0);
    std::vector<std::string> operations;
    for (const PlatformCall& c : pc.calls()) operations.push_back(c.operation);
    // The glyph read may take more than one call, but ends with nothing left.
    ASSERT_GE(operations.size(), 6u);
    EXPECT_EQ(operations[0], "fileOpen");
    EXPECT_EQ(operations[1], "fileSeek");
    EXPECT_EQ(operations[2], "fileRead");
    // For a read, `b` is the number of bytes asked for; for the allocation below, `a` is the size,
    // here 224 * 9 = 2,016.
    EXPECT_EQ(pc.calls()[2].b, 240u);
    EXPECT_EQ(operations[3], "heapAllocate");
    EXPECT_EQ(pc.calls()[3].a, 224u * 9);
    EXPECT_EQ(operations[4], "fileRead");
    EXPECT_EQ(pc.calls()[4].b, 224u * 9);
    EXPECT_EQ(operations.back(), "fileClose");
    EXPECT_EQ(machineOf(pc).files().openCount(), 0);
}

TEST(FontTable, NameIsCutTo53Characters) {
    startMachine();
    TempDir dir;
    std::string prefix = dir.path() + "/";
    // Fills the path up to exactly 53 characters: with a directory such as /tmp/qvtext_ and six
    // more characters, the prefix is 19 long and the file name 34.
    std::string file(53 - prefix.size(), 'n');
    FontImage font("Cut", 8, 2, 4);
    std::string path = dir.write(file, font.bytes());
    ASSERT_EQ(path.size(), 53u);
    // No file has the 60-character name, so the font can only be found if the last seven
    // characters were dropped.
    loadFont(path + "1234567");  // 60 characters
    EXPECT_EQ(fontNumber("Cut"), 1);
}

TEST(FontTable, TwoFontsInOneFileLoadByPosition) {
    startMachine();
    TempDir dir;
    FontImage first("One", 8, 3, 6, 5);
    FontImage second("Two", 16, 2, 8, 7);
    // Makes one glyph byte nonzero, so the glyph comparison below is not merely between zeros:
    // byte 33 * 8 + 4 = 268 becomes 0x80.
    second.setPixel('A', 1, 3, 2);
    std::vector<uint8_t> both = first.bytes();
    both.insert(both.end(), second.bytes().begin(), second.bytes().end());
    std::string path = dir.write("pair", both);
    loadFont(path, 0);
    // The second header begins right after the first image, at 240 + 1,344 = 1,584.
    loadFont(path, 240 + 224 * 6);
    EXPECT_EQ(fontNumber("One"), 1);
    EXPECT_EQ(fontNumber("Two"), 2);
    EXPECT_EQ(slot(2).header.cellWidth, 16);
    EXPECT_EQ(std::memcmp(slot(2).glyphs, second.data() + 240, 224 * 8), 0);
}

TEST(FontTable, PositionPastTheEndGivesAnEmptyFont) {
    RecordingPlatform& pc = startRecordedMachine();
    TempDir dir;
    FontImage font("Real", 8, 2, 4, 3);
    std::string path = dir.write("short", font.bytes());
    // The first position is exactly the end of the file, the second far beyond it; neither is an
    // error, unlike a negative position.
    loadFont(path, static_cast<int32_t>(font.bytes().size()));
    loadFont(path, 1000000);
    for (int n : {1, 2}) {
        FontHeader zero{};
        EXPECT_EQ(std::memcmp(&slot(n).header, &zero, sizeof zero), 0);
        EXPECT_EQ(slot(n).glyphs, nullptr);  // bytesPerGlyph 0 allocates nothing
    }
    EXPECT_EQ(state().currentFont, 2);
    // Both fonts have the empty name, and the lower number wins.
    EXPECT_EQ(fontNumber(""), 1);
    EXPECT_TRUE(pc.callsOf("heapAllocate").empty());
}

TEST(FontTable, ShortFilesAddTheFontWithZerosForMissingBytes) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of the image left in the file
    };
    // The cuts fall in each part of the image: 5 keeps the length byte and four letters, 1000
    // keeps 760 of the 1,120 glyph bytes, and the last case loses just byte 1,359.
    const Case cases[] = {
        {"empty file", 0},         {"inside the name", 5},      {"inside the advances", 100},
        {"header only", 240},      {"inside the glyphs", 1000}, {"one byte short", 240 + 224 * 5 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startMachine();
        TempDir dir;
        FontImage font("Short", 20, 3, 5, 9);
        // Neighbouring bytes differ, and the last one is 154, so the case that is one byte short
        // really expects a changed value.
        for (uint32_t i = 0; i < 224 * 5; ++i) font.glyphByte(i) = static_cast<uint8_t>(i * 7 + 1);
        std::vector<uint8_t> bytes(font.bytes().begin(), font.bytes().begin() + static_cast<long>(c.keep));
        loadFont(dir.write("short", bytes));
        // Stops here on failure, since the checks below read slot 1.
        ASSERT_EQ(state().fontCount, 1);
        EXPECT_EQ(state().currentFont, 1);
        const uint8_t* header = reinterpret_cast<const uint8_t*>(&slot(1).header);
        for (size_t i = 0; i < 240; ++i) {
            ASSERT_EQ(header[i], i < c.keep ? font.bytes()[i] : 0) << "header byte " << i;
        }
        // Taken from the loaded header, not from the image: a file cut before byte 15 leaves
        // bytesPerGlyph 0, and then there are no glyph bytes to look at.
        uint32_t size = 224u * slot(1).header.bytesPerGlyph;
        for (uint32_t i = 0; i < size; ++i) {
            ASSERT_EQ(slot(1).glyphs[i], 240 + i < c.keep ? font.bytes()[240 + i] : 0) << "glyph byte " << i;
        }
    }
}

TEST(FontTable, ShortReadDoesNotSpoilTheNextLoad) {
    startMachine();
    TempDir dir;
    FontImage cut("Cut", 8, 2, 4), font("Whole", 8, 2, 4);
    // The first file ends inside the advances, after 50 of the 240 header bytes; the complete
    // header loaded next must not be affected by that.
    loadFont(dir.write("cut", {cut.bytes().begin(), cut.bytes().begin() + 50}));
    loadFont(dir.write("whole", font.bytes()));
    EXPECT_EQ(std::memcmp(&slot(2).header, font.data(), 240), 0);
    EXPECT_EQ(fontNumber("Whole"), 2);
}

TEST(FontTable, RegisterKeepsTheHeaderCopyAndTheGlyphsInPlace) {
    startMachine();
    FontImage font("Mem", 8, 2, 4, 6);
    REGISTERFONT(font.data());
    EXPECT_EQ(state().fontCount, 1);
    EXPECT_EQ(state().currentFont, 1);
    // The slot points into the client's block, so `font` has to outlive its use in the table.
    EXPECT_EQ(slot(1).glyphs, font.data() + 240);
    // Changes the block in place, without moving it; the lookups below show that the slot has its
    // own copy of the header.
    font.bytes()[1] = 'X';  // the name in the client's header
    EXPECT_EQ(fontNumber("Mem"), 1);
    EXPECT_EQ(fontNumber("Xem"), 0);
}

TEST(FontTable, FindsByExactNameLowestNumberFirst) {
    startMachine();
    FontImage a("Sans", 8, 1, 2), b("Serif", 8, 1, 2), c("Sans", 8, 1, 2), d("", 8, 1, 2);
    for (FontImage* f : {&a, &b, &c, &d}) REGISTERFONT(f->data());
    struct Case {
        const char* name;
        int16_t expected;
    };
    // Case and trailing spaces count, and a prefix is not enough. The third font, also "Sans",
    // stays hidden behind the first.
    const Case cases[] = {{"Sans", 1}, {"Serif", 2}, {"sans", 0}, {"SANS", 0}, {"San", 0},
                          {"Sans ", 0}, {"", 4},     {"Mono", 0}};
    for (const Case& k : cases) EXPECT_EQ(fontNumber(k.name), k.expected) << '"' << k.name << '"';
    EXPECT_EQ(state().currentFont, 4);  // finding does not select
}

TEST(FontTable, NameLongerThanItsFieldIsComparedWithinTheHeader) {
    startMachine();
    FontImage font("", 8, 1, 2);
    // Length 13: the name runs over cellWidth (8) into cellHeight (1).
    std::string name = "ABCDEFGHIJK";
    // Set directly, because setName would store the real length, 11. Thirteen characters from byte
    // 1 reach byte 13, which holds cellHeight.
    font.bytes()[0] = 13;
    std::memcpy(&font.bytes()[1], name.data(), 11);
    REGISTERFONT(font.data());
    EXPECT_EQ(fontNumber(name + "\x08\x01"), 1);
    // The same eleven letters with length 11 do not match a stored length of 13.
    EXPECT_EQ(fontNumber(name), 0);
}

TEST(FontTable, SetFontStoresAnyNumber) {
    startMachine();
    FontImage font("One", 8, 1, 2);
    REGISTERFONT(font.data());
    // Only 1 names a registered font here: 0 is no font, 2 and 10 are unfilled slots, and 11 and
    // 255 lie outside the ten-slot table. SETFONT stores them all unchecked.
    for (uint8_t n : {0, 1, 2, 10, 11, 255}) {
        SETFONT(n);
        EXPECT_EQ(state().currentFont, n);
        EXPECT_EQ(state().fontCount, 1);
    }
}

}  // namespace
}  // namespace quorvan::testing
