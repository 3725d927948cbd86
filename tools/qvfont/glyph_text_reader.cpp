/*
 * Parses the glyph source line by line into a map from code point to bitmap, which the returned
 * source then serves through glyph(). `open` points at the glyph whose rows are arriving: a
 * 'glyph' line checks and closes the previous one before opening the next, and the end of input
 * closes the last. The 'cell' line has to come before the first glyph, because row counts and
 * baselines are taken from it.
 */
#include "glyph_text_reader.h"

#include <map>
#include <sstream>

#include "conversion_error.h"

namespace qvfont {

namespace {

constexpr const char* kMagic = "qvfont-glyphs";

class GlyphTextSource : public FontSource {
public:
    std::string name() const override { return name_; }
    bool unicodeKeys() const override { return true; }
    // With 'cell 16 12' this gives 12 rows above the baseline and 4 below.
    std::optional<FixedCell> fixedCell() const override { return FixedCell{ascent_, rows_ - ascent_}; }
    std::optional<SourceGlyph> glyph(uint32_t key) override {
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) return std::nullopt;
        return it->second;
    }

    std::string name_;
    int rows_ = 0;
    int ascent_ = 0;
    std::map<uint32_t, SourceGlyph> glyphs_;
};

[[noreturn]] void fail(int line, const std::string& what) {
    throw ConversionError("glyph source line " + std::to_string(line) + ": " + what);
}

uint8_t coverageOf(char c) {
    switch (c) {
        case '#': return 255;
        case '+': return 170;
        case '-': return 85;
        default: return 0;
    }
}

}  // namespace

bool looksLikeGlyphText(const std::vector<uint8_t>& bytes) {
    const std::string magic = kMagic;
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

std::unique_ptr<FontSource> readGlyphText(const std::vector<uint8_t>& bytes) {
    auto source = std::make_unique<GlyphTextSource>();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string text;
    int lineNo = 0;
    SourceGlyph* open = nullptr;  // glyph whose rows are being read
    int openLine = 0;
    // A glyph is complete only once its rows equal the cell's. A shortage is reported at its
    // 'glyph' line, since it shows up only at the next 'glyph' or at the end.
    auto finish = [&] {
        if (open && open->height != source->rows_) {
            fail(openLine, "glyph has " + std::to_string(open->height) + " rows, the cell has " + std::to_string(source->rows_));
        }
        open = nullptr;
    };
    while (std::getline(in, text)) {
        ++lineNo;
        // Lines ending in CR LF would otherwise fail the magic comparison and the row test below.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (lineNo == 1) {
            if (text != kMagic) fail(1, std::string("expected '") + kMagic + "'");
            continue;
        }
        if (text.empty() || text[0] == ';') continue;
        std::istringstream words(text);
        std::string keyword;
        words >> keyword;
        if (keyword == "name") {
            std::getline(words >> std::ws, source->name_);
        } else if (keyword == "cell") {
            if (!(words >> source->rows_ >> source->ascent_) || source->rows_ < 1 || source->rows_ > 255 ||
                source->ascent_ < 0 || source->ascent_ > source->rows_) {
                fail(lineNo, "expected 'cell ROWS ASCENT' with 1 <= ROWS <= 255 and 0 <= ASCENT <= ROWS");
            }
        } else if (keyword == "glyph") {
            finish();
            if (source->rows_ == 0) fail(lineNo, "'cell' must come before the first glyph");
            std::string code;
            words >> code;
            if (code.rfind("U+", 0) != 0 || code.size() < 3) fail(lineNo, "expected 'glyph U+XXXX'");
            uint32_t key = 0;
            try {
                key = static_cast<uint32_t>(std::stoul(code.substr(2), nullptr, 16));
            } catch (const std::exception&) {
                fail(lineNo, "bad code point '" + code + "'");
            }
            if (source->glyphs_.count(key)) fail(lineNo, "a second glyph for " + code);
            // std::map keeps its elements in place on insertion, so this pointer stays good while
            // rows are added.
            open = &source->glyphs_[key];
            open->top = source->ascent_;
            // -1 marks a width not yet known; 0 cannot, because rows of a lone '|' give a real
            // width of 0.
            open->width = -1;
            openLine = lineNo;
        } else if (open && text.find_first_not_of(".#+-|") == std::string::npos) {
            const std::string row = text == "|" ? "" : text;
            if (open->width < 0) open->width = static_cast<int>(row.size());
            if (static_cast<int>(row.size()) != open->width) fail(lineNo, "row length differs from the glyph's first row");
            // Tested before the row is counted: in a 16-row cell the seventeenth row finds height
            // 16 and is refused.
            if (open->height == source->rows_) fail(lineNo, "more rows than the cell has");
            for (char c : row) open->coverage.push_back(coverageOf(c));
            ++open->height;
            open->advance = open->width;
        } else {
            fail(lineNo, "cannot read '" + text + "'");
        }
    }
    finish();
    // Also catches input with no glyphs, where the check on the 'glyph' line never ran.
    if (source->rows_ == 0) fail(lineNo, "no 'cell' line");
    return source;
}

}  // namespace qvfont
