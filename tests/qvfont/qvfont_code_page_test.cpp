// The Unicode Terminus mapped through a code page gives the same glyphs as
// the Terminus built natively for that code page.
#include <gtest/gtest.h>

#include "code_page.h"
#include "converter.h"
#include "qvfont/system_fonts.h"

namespace quorvan::testing {
namespace {

struct CodePageCase {
    const char* codePage;
    const char* nativeCharset;  // suffix of the native Terminus file
    friend void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.codePage; }
};

class QvfontCodePage : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(QvfontCodePage, UnicodeFontThroughTableMatchesNativeFont) {
    const CodePageCase& c = GetParam();
    const std::string unicodePath = terminus16("unicode"), nativePath = terminus16(c.nativeCharset);
    REQUIRE_FONT_FILE(unicodePath);
    REQUIRE_FONT_FILE(nativePath);
    qvfont::ConvertOptions options;
    options.codePage = c.codePage;
    const qvfont::FontImage mapped = qvfont::convertFont(unicodePath, options);
    // The native font keeps its own codes whatever code page is asked for.
    options.codePage = "CP437";
    const qvfont::FontImage native = qvfont::convertFont(nativePath, options);
    ASSERT_EQ(mapped.cellWidth(), native.cellWidth());
    ASSERT_EQ(mapped.cellHeight(), native.cellHeight());
    ASSERT_EQ(mapped.bytesPerGlyph(), native.bytesPerGlyph());
    const size_t glyphBytes = static_cast<size_t>(mapped.bytesPerGlyph());
    int inked = 0;
    for (int code = 32; code < 256; ++code) {
        const auto c8 = static_cast<uint8_t>(code);
        const auto from = static_cast<std::ptrdiff_t>((code - 32) * glyphBytes);
        const std::vector<uint8_t> a(mapped.glyphData.begin() + from, mapped.glyphData.begin() + from + static_cast<std::ptrdiff_t>(glyphBytes));
        const std::vector<uint8_t> b(native.glyphData.begin() + from, native.glyphData.begin() + from + static_cast<std::ptrdiff_t>(glyphBytes));
        EXPECT_EQ(a, b) << "glyph of code " << std::hex << code;
        EXPECT_EQ(mapped.advance(c8), native.advance(c8)) << "advance of code " << std::hex << code;
        inked += a != std::vector<uint8_t>(glyphBytes, 0);
    }
    EXPECT_GT(inked, 180);
}

// (Latin-1 is left out: its native Terminus draws glyphs at the control codes
// 80h..9Fh, which a Unicode font has none for, and their ink moves the cell.)
INSTANTIATE_TEST_SUITE_P(TerminusCharsets, QvfontCodePage,
                         ::testing::Values(CodePageCase{"CP437", "ibm437"}, CodePageCase{"CP850", "ibm850"},
                                           CodePageCase{"CP866", "ibm866"}, CodePageCase{"CP1251", "cp1251"}),
                         [](const auto& info) {
                             std::string n = info.param.codePage;
                             std::erase(n, '-');
                             return n;
                         });

TEST(QvfontCodePage, IbmPagesShowTheHouseAt7F) {
    struct Case {
        const char* page;
        char32_t at7F;
    };
    for (const Case& c : {Case{"CP437", 0x2302}, Case{"IBM850", 0x2302}, Case{"cp866", 0x2302}, Case{"CP1251", 0x7F},
                          Case{"ISO-8859-1", 0x7F}}) {
        EXPECT_EQ(qvfont::CodePage(c.page).unicodeOf(0x7F), std::optional<char32_t>(c.at7F)) << c.page;
    }
    EXPECT_EQ(qvfont::CodePage("CP437").unicodeOf(0xB0), std::optional<char32_t>(0x2591));
    EXPECT_EQ(qvfont::CodePage("CP1251").unicodeOf(0xC0), std::optional<char32_t>(0x0410));
    EXPECT_EQ(qvfont::CodePage("CP1251").unicodeOf(0x98), std::nullopt) << "a code CP1251 leaves undefined";
}

TEST(QvfontCodePage, UnknownPageIsRefusedByName) {
    try {
        qvfont::CodePage page("CP-NO-SUCH-PAGE");
        FAIL() << "accepted an unknown code page";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("unknown code page 'CP-NO-SUCH-PAGE'"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace quorvan::testing
