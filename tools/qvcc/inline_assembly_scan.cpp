#include "inline_assembly_scan.h"

#include <cctype>
#include <cstdlib>

namespace qvcc {

namespace {

bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool refusedWord(std::string_view word) { return word == "asm" || word == "_asm" || word == "__asm" || word == "__asm__"; }

// `# 12 "prog.c" 1 3`: the next line is line 12 of prog.c; flag 3 marks a
// system header.
void readMarker(std::string_view line, std::string& file, long& number, bool& system) {
    size_t i = 1;
    while (i < line.size() && line[i] == ' ') ++i;
    if (i < line.size() && line.substr(i, 4) == "line") i += 4;
    number = std::strtol(std::string(line.substr(i)).c_str(), nullptr, 10) - 1;
    size_t open = line.find('"');
    size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    // A marker without a quoted name changes the number and keeps the current file.
    if (close != std::string_view::npos) file = std::string(line.substr(open + 1, close - open - 1));
    // Each marker decides this anew, so the one that returns from a system header switches the
    // skipping off.
    system = false;
    if (close != std::string_view::npos) {
        for (size_t j = close + 1; j < line.size(); ++j) {
            // The 3 must stand alone between spaces or at the end, so a flag such as 34 does not
            // count.
            if (line[j] == '3' && (j + 1 == line.size() || line[j + 1] == ' ') && line[j - 1] == ' ') system = true;
        }
    }
}

}  // namespace

Refusal findRefused(std::string_view text) {
    std::string file;
    long number = 0;
    bool system = false;
    bool inComment = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        size_t first = line.find_first_not_of(" \t");
        // Inside a block comment a leading # is plain text, not a directive.
        if (!inComment && first != std::string_view::npos && line[first] == '#') {
            std::string_view directive = line.substr(first + 1);
            size_t word = directive.find_first_not_of(" \t");
            directive = word == std::string_view::npos ? std::string_view{} : directive.substr(word);
            if (!directive.empty() && (std::isdigit(static_cast<unsigned char>(directive[0])) || directive.substr(0, 5) == "line ")) {
                readMarker(line.substr(first), file, number, system);
                continue;
            }
            if (!system && directive.substr(0, 6) == "pragma") {
                std::string_view rest = directive.substr(6);
                size_t name = rest.find_first_not_of(" \t");
                if (name != std::string_view::npos && rest.substr(name, 3) == "aux" &&
                    (rest.size() == name + 3 || !identifierChar(rest[name + 3]))) {
                    return {file, number, "#pragma aux"};
                }
            }
            continue;
        }
        if (system) continue;
        for (size_t i = 0; i < line.size();) {
            if (inComment) {
                size_t close = line.find("*/", i);
                if (close == std::string_view::npos) break;
                inComment = false;
                i = close + 2;
                continue;
            }
            char c = line[i];
            if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                inComment = true;
                i += 2;
            } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
                break;
            } else if (c == '"' || c == '\'') {
                size_t j = i + 1;
                while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
                // The scan above steps over a backslash and its next character together, so an
                // escaped quote does not end the literal. An unclosed literal takes the rest of
                // the line.
                i = j + 1;
            } else if (identifierChar(c)) {
                size_t j = i;
                while (j < line.size() && identifierChar(line[j])) ++j;
                // The whole run is compared, so names like "myasm" or "asm_count" are not refused.
                std::string_view word = line.substr(i, j - i);
                if (refusedWord(word)) return {file, number, std::string(word)};
                i = j;
            } else {
                ++i;
            }
        }
    }
    return {};
}

}  // namespace qvcc
