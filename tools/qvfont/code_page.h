// 8-bit code pages: which Unicode character each code 32..255 shows, taken
// from the system's iconv tables.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace qvfont {

class CodePage {
public:
    // Builds the table for an iconv charset name (CP437, ISO-8859-1, CP850,
    // CP866, CP1251, ...). Throws ConversionError for a name iconv lacks.
    explicit CodePage(const std::string& name);

    const std::string& name() const { return name_; }
    // The character of `code`, or none for a code the page leaves undefined.
    std::optional<char32_t> unicodeOf(uint8_t code) const { return table_[code]; }
    // Second choice for a font that lacks the first: the IBM pages show the
    // house (U+2302) at 7Fh where iconv says DELETE; the plain control code
    // is the fallback.
    std::optional<char32_t> fallbackOf(uint8_t code) const;

    // UTF-8 text as codes of this page; characters it lacks become '?'.
    std::string encode(const std::string& utf8) const;

    // IBM PC code pages: CP or IBM with a three-digit number.
    static bool isIbmPcPage(const std::string& name);

private:
    std::string name_;
    bool ibm_ = false;
    std::array<std::optional<char32_t>, 256> table_{};
    std::optional<char32_t> fallback7F_;
};

}  // namespace qvfont
