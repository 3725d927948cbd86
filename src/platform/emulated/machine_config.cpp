/*
 * Turns environment text into a machine configuration that starts from the struct's defaults, each
 * setting replaced once its text has passed its checks. An unset or empty variable keeps its
 * default silently; a rejected one is also reported, and the remaining variables are still read.
 * Numbers pass through one parser and the key script through its own, which accepts or refuses the
 * script as a whole.
 */
#include "platform/emulated/machine_config.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace quorvan::emulated {

namespace {

// Decimal, or hexadecimal with a 0x prefix; the whole text must be a number.
std::optional<uint64_t> parseNumber(const char* text) {
    if (!text || !*text) return std::nullopt;
    int base = 10;
    const char* digits = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    // strtoull would skip white space and take a sign: the text starts
    // with a digit.
    const auto first = static_cast<unsigned char>(*digits);
    // A bare "0x" fails here, since its first digit is the terminating zero.
    if (base == 16 ? !std::isxdigit(first) : !std::isdigit(first)) return std::nullopt;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    unsigned long long value = std::strtoull(digits, &end, base);
    // Text left after the digits, as in "8MB", fails the whole number.
    if (errno != 0 || *end != '\0') return std::nullopt;
    return value;
}

void complain(std::FILE* errors, const char* variable, const char* value, const char* accepted) {
    if (errors) {
        std::fprintf(errors, "QUORVAN: %s=\"%s\" is not valid; it accepts %s. Using the default.\n", variable,
                     value, accepted);
    }
}

// An empty variable counts as not set.
const char* setting(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::optional<std::vector<ScriptedKey>> parseKeyScript(const char* text) {
    std::vector<ScriptedKey> script;
    const char* p = text;
    while (*p) {
        if (*p == ' ' || *p == ',') {
            ++p;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(*p))) return std::nullopt;
        char* end = nullptr;
        errno = 0;
        const unsigned long long tick = std::strtoull(p, &end, 10);
        // end[1] is read once *end is known to be a colon, so it stays inside the string; the
        // digit test keeps strtoul from skipping blanks or taking a sign.
        if (errno != 0 || *end != ':' || !std::isxdigit(static_cast<unsigned char>(end[1]))) return std::nullopt;
        const unsigned long code = std::strtoul(end + 1, &end, 16);
        // An overflowing code needs no errno test: strtoul then returns its largest value, which
        // exceeds 17Fh.
        if (code == 0 || code > 0x17F || (*end != '+' && *end != '-')) return std::nullopt;
        // Equal ticks pass, so several keys can change on one tick.
        if (!script.empty() && tick < script.back().tick) return std::nullopt;
        script.push_back({tick, static_cast<uint16_t>(code), *end == '+'});
        // After "10:4D+" this stands past the plus sign; the next entry may follow without a
        // separator.
        p = end + 1;
    }
    return script;
}

bool isSupportedBiosMode(uint8_t mode) { return mode <= 3 || mode == 7 || mode == 0x13; }

MachineConfig configFromEnvironment(std::FILE* errors) {
    MachineConfig config;
    if (const char* vbe = setting("QUORVAN_VBE")) {
        if (std::strcmp(vbe, "none") == 0) config.vbeVersion = 0;
        else if (std::strcmp(vbe, "1.2") == 0) config.vbeVersion = 0x0102;
        else if (std::strcmp(vbe, "2.0") == 0) config.vbeVersion = 0x0200;
        else if (std::strcmp(vbe, "3.0") == 0) config.vbeVersion = 0x0300;
        else complain(errors, "QUORVAN_VBE", vbe, "none, 1.2, 2.0 or 3.0");
    }
    if (const char* mode = setting("QUORVAN_BIOS_MODE")) {
        std::optional<uint64_t> value = parseNumber(mode);
        // The range is tested before narrowing: 259 cast to a byte would be 3, a supported mode.
        if (value && *value <= 0xFF && isSupportedBiosMode(static_cast<uint8_t>(*value))) {
            config.biosMode = static_cast<uint8_t>(*value);
        } else {
            complain(errors, "QUORVAN_BIOS_MODE", mode, "a BIOS video mode 0, 1, 2, 3, 7 or 0x13 (decimal or 0x hex)");
        }
    }
    if (const char* vram = setting("QUORVAN_VRAM_MB")) {
        std::optional<uint64_t> value = parseNumber(vram);
        if (value && *value >= 1 && *value <= 256) config.videoMemoryMb = static_cast<uint32_t>(*value);
        else complain(errors, "QUORVAN_VRAM_MB", vram, "a size in MiB from 1 to 256");
    }
    if (const char* limit = setting("QUORVAN_HEAP_LIMIT")) {
        std::optional<uint64_t> value = parseNumber(limit);
        // 0 is a valid limit, so a separate flag tells it from no limit at all.
        if (value && *value <= 0xFFFFFFFFull) {
            config.heapLimited = true;
            config.heapLimit = static_cast<uint32_t>(*value);
        } else {
            complain(errors, "QUORVAN_HEAP_LIMIT", limit, "a number of bytes from 0 to 4294967295");
        }
    }
    if (const char* dpmi = setting("QUORVAN_DPMI")) {
        // "lenient" equals the default, so it sets nothing and draws no complaint.
        if (std::strcmp(dpmi, "strict") == 0) config.strictDpmi = true;
        else if (std::strcmp(dpmi, "lenient") != 0) complain(errors, "QUORVAN_DPMI", dpmi, "lenient or strict");
    }
    if (const char* keys = setting("QUORVAN_KEYS")) {
        if (auto script = parseKeyScript(keys)) config.keyScript = std::move(*script);
        else complain(errors, "QUORVAN_KEYS", keys, "TICK:CODE+ and TICK:CODE- entries (decimal ticks in order, hexadecimal scan codes 1-17F), such as \"10:4D+ 40:4D-\"");
    }
    return config;
}

}  // namespace quorvan::emulated
