/*
 * Builds a table from each 8-bit code to its Unicode character by passing the codes through iconv
 * one at a time. The constructor does all the iconv work; later calls only read the table, and
 * encode searches it backwards. On IBM PC pages the entry at 7Fh becomes the house, and what iconv
 * gave there is kept as the fallback.
 */
#include "code_page.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>

#include "conversion_error.h"

namespace qvfont {

namespace {

constexpr char32_t kHouse = 0x2302;
constexpr uint8_t kDeleteCode = 0x7F;

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// The prefix length doubles as the index of the first digit, and a dash moves it on by one. So
// cp-437 passes, while CP1251 fails because four characters remain.
bool CodePage::isIbmPcPage(const std::string& name) {
    const std::string n = upper(name);
    size_t digits = n.rfind("IBM", 0) == 0 ? 3 : n.rfind("CP", 0) == 0 ? 2 : std::string::npos;
    if (digits == std::string::npos) return false;
    if (n.size() > digits && n[digits] == '-') ++digits;
    const std::string number = n.substr(digits);
    return number.size() == 3 && std::isdigit(static_cast<unsigned char>(number[0])) &&
           std::isdigit(static_cast<unsigned char>(number[1])) && std::isdigit(static_cast<unsigned char>(number[2]));
}

CodePage::CodePage(const std::string& name) : name_(name), ibm_(isIbmPcPage(name)) {
    iconv_t cd = iconv_open("UTF-32LE", name.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw ConversionError("unknown code page '" + name + "' (give an iconv charset such as CP437, CP850, CP866, CP1251, ISO-8859-1)");
    }
    for (int code = 0; code < 256; ++code) {
        char in = static_cast<char>(code);
        // Room for two characters, so that a code giving more than one differs from a code giving
        // exactly one, which leaves 4 bytes unused.
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset the shift state
        // Codes the page leaves undefined fail (EILSEQ) and stay empty.
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == sizeof out - 4) {
            table_[code] = static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24));
        }
    }
    iconv_close(cd);
    if (ibm_) {
        // Must be saved before the next line overwrites the entry.
        fallback7F_ = table_[kDeleteCode];
        table_[kDeleteCode] = kHouse;
    }
}

std::optional<char32_t> CodePage::fallbackOf(uint8_t code) const {
    if (ibm_ && code == kDeleteCode) return fallback7F_;
    return std::nullopt;
}

}  // namespace qvfont

namespace qvfont {

std::string CodePage::encode(const std::string& utf8) const {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
        // Keeps the payload bits of the lead byte. For E2 8C 82, extra is 2 and the mask 0x0F
        // leaves 2; the two following bytes add 6 bits each and give 0x2302.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        size_t n = 1;
        // Text that ends inside a sequence stops the loop early, so i never passes the end.
        for (; n <= static_cast<size_t>(extra) && i + n < utf8.size(); ++n) cp = (cp << 6) | (utf8[i + n] & 0x3F);
        i += n;
        char code = '?';
        // The lowest code wins when several show the same character. Undefined entries hold no
        // value and so never match.
        for (int c = 32; c < 256; ++c) {
            if (table_[c] == cp) {
                code = static_cast<char>(c);
                break;
            }
        }
        out += code;
    }
    return out;
}

}  // namespace qvfont
