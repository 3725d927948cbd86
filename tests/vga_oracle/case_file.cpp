/*
 * Turns the text of a case file into a Case, one line at a time. readCase cuts off the comment,
 * splits the line into words and handles the settings that concern the whole case itself; any
 * other line goes to parseStep, which picks the step kind by the first word and fills in the
 * fields that kind uses. The small parsers check each number against its range before it is
 * narrowed into a field. Failure travels up as text: parseStep returns the cause, and readCase
 * puts the path and line number before it.
 */
#include "case_file.h"

#include <fstream>
#include <sstream>

namespace quorvan::oracle {

namespace {

// Eight digits at most fit 32 bits, so the final cast loses nothing. stoul stops at the first
// character it cannot use, so the count of used characters must equal the length: "1G" uses one of
// two and is refused. `out` is written only on success.
bool hex(const std::string& text, uint32_t limit, uint32_t& out) {
    if (text.empty() || text.size() > 8) return false;
    size_t used = 0;
    unsigned long v = 0;
    try {
        v = std::stoul(text, &used, 16);
    } catch (...) {
        return false;
    }
    if (used != text.size() || v > limit) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// "A000:10" gives segment A000h and offset 10h. A missing half is refused because hex takes no
// empty text, and a second colon lands in the offset half, where hex refuses it too.
bool address(const std::string& text, uint16_t& segment, uint16_t& offset) {
    size_t colon = text.find(':');
    uint32_t s = 0, o = 0;
    if (colon == std::string::npos || !hex(text.substr(0, colon), 0xFFFF, s) || !hex(text.substr(colon + 1), 0xFFFF, o)) {
        return false;
    }
    segment = static_cast<uint16_t>(s);
    offset = static_cast<uint16_t>(o);
    return true;
}

// Appends to `bytes`, and an empty result counts as failure, so a step that needs bytes cannot end
// up without them.
bool byteList(const std::vector<std::string>& words, size_t from, std::vector<uint8_t>& bytes) {
    for (size_t i = from; i < words.size(); ++i) {
        uint32_t b = 0;
        if (!hex(words[i], 0xFF, b)) return false;
        bytes.push_back(static_cast<uint8_t>(b));
    }
    return !bytes.empty();
}

// One step line; "" or the cause.
std::string parseStep(const std::vector<std::string>& w, Step& s) {
    // readCase skips lines without words, so w[0] exists.
    const std::string& verb = w[0];
    if (verb == "int10") {
        s.kind = StepKind::Int10;
        // Registers the line does not name keep the 0 from Step's defaults; when one is named
        // twice, the last value wins.
        for (size_t i = 1; i < w.size(); ++i) {
            size_t eq = w[i].find('=');
            uint32_t v = 0;
            if (eq == std::string::npos || !hex(w[i].substr(eq + 1), 0xFFFF, v)) return "register=hex expected: " + w[i];
            std::string reg = w[i].substr(0, eq);
            if (reg == "ax") s.ax = static_cast<uint16_t>(v);
            else if (reg == "bx") s.bx = static_cast<uint16_t>(v);
            else if (reg == "cx") s.cx = static_cast<uint16_t>(v);
            else if (reg == "dx") s.dx = static_cast<uint16_t>(v);
            else return "ax, bx, cx or dx expected: " + reg;
        }
        return "";
    }
    if (verb == "modify" || verb == "set") {
        // set is modify with nothing kept: the index, then the value.
        uint32_t port = 0, index = 0, keep = 0, set = 0;
        // The size is tested before w[3] and w[4] are touched, and the next condition tests `ok`
        // before w[1] and w[2], so a short line is never read past its end. For set, keep stays 0.
        bool ok = verb == "set" ? w.size() == 4 && hex(w[3], 0xFF, set)
                                : w.size() == 5 && hex(w[3], 0xFF, keep) && hex(w[4], 0xFF, set);
        if (!ok || !hex(w[1], 0xFFFF, port) || !hex(w[2], 0xFF, index)) {
            return verb == "set" ? "set port index value expected" : "modify port index and-mask or-bits expected";
        }
        s.kind = StepKind::Modify;
        s.port = static_cast<uint16_t>(port);
        s.index = static_cast<uint8_t>(index);
        s.keep = static_cast<uint8_t>(keep);
        s.set = static_cast<uint8_t>(set);
        return "";
    }
    if (verb == "out" || verb == "in") {
        uint32_t port = 0;
        if (w.size() < 2 || !hex(w[1], 0xFFFF, port)) return "port expected";
        s.port = static_cast<uint16_t>(port);
        if (verb == "in") {
            s.kind = StepKind::In;
            return w.size() == 2 ? "" : "in takes a port only";
        }
        s.kind = StepKind::Out;
        return byteList(w, 2, s.bytes) ? "" : "bytes expected after the port";
    }
    if (verb == "poke" || verb == "vgawrite" || verb == "vgaread" || verb == "fill" ||
        verb == "vgafill") {
        if (w.size() < 2 || !address(w[1], s.segment, s.offset)) return "segment:offset expected";
        if (verb == "vgaread") {
            s.kind = StepKind::VgaRead;
            return w.size() == 2 ? "" : "vgaread takes an address only";
        }
        if (verb == "fill" || verb == "vgafill") {
            s.kind = StepKind::Fill;
            s.throughVga = verb == "vgafill";
            uint32_t count = 0, value = 0, increment = 0;
            // count is hex like every other number and reaches 100000h, one megabyte; comSource
            // splits it into pieces that fit CX.
            if (w.size() < 4 || w.size() > 5 || !hex(w[2], 0x100000, count) || count == 0 || !hex(w[3], 0xFF, value) ||
                (w.size() == 5 && !hex(w[4], 0xFF, increment))) {
                return "fill segment:offset count value [increment] expected";
            }
            s.count = count;
            s.value = static_cast<uint8_t>(value);
            s.increment = static_cast<uint8_t>(increment);
            return "";
        }
        s.kind = verb == "poke" ? StepKind::Poke : StepKind::VgaWrite;
        return byteList(w, 2, s.bytes) ? "" : "bytes expected after the address";
    }
    if (verb == "vgacopy") {
        uint16_t segment = 0;
        uint32_t count = 0;
        // A Step has one segment field, and comSource loads DS and ES from it, so both addresses
        // must name the same segment. The count stops at FFFFh because it goes into the 16-bit CX
        // in one piece.
        if (w.size() != 4 || !address(w[1], s.segment, s.offset) || !address(w[2], segment, s.target) ||
            segment != s.segment || !hex(w[3], 0xFFFF, count) || count == 0) {
            return "vgacopy segment:from segment:to count expected (one segment)";
        }
        s.kind = StepKind::VgaCopy;
        s.count = count;
        return "";
    }
    if (verb == "wait") {
        s.kind = StepKind::Wait;
        return w.size() == 1 ? "" : "wait takes nothing";
    }
    return "unknown step: " + verb;
}

}  // namespace

// Steps are appended to `out.steps`, so pass a fresh Case. After a false return `out` may be
// partly filled.
bool readCase(const std::string& path, Case& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    size_t slash = path.find_last_of('/');
    out.name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    // "dir/mode13.case" becomes "mode13"; a file called just ".case" keeps its name, so the name
    // does not become empty.
    if (out.name.size() > 5 && out.name.ends_with(".case")) out.name.resize(out.name.size() - 5);
    out.machine = "svga_s3";
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        // The cut comes before anything else looks at the line, so a reason after disabled or
        // differs cannot contain a '#'.
        size_t hash = text.find('#');
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        // The text after the first word with its inner spacing intact, which joining `w` again
        // would lose.
        auto rest = [&] {
            size_t at = text.find(w[0]) + w[0].size();
            size_t start = text.find_first_not_of(" \t", at);
            return start == std::string::npos ? std::string() : text.substr(start);
        };
        if (w[0] == "machine") {
            if (w.size() != 2 || (w[1] != "svga_s3" && w[1] != "vgaonly")) {
                error = path + ":" + std::to_string(line) + ": machine svga_s3 or vgaonly expected";
                return false;
            }
            out.machine = w[1];
            continue;
        }
        // With further words the line is not taken here and ends in parseStep as an unknown step.
        if (w[0] == "cursor" && w.size() == 1) {
            out.blinkingCursor = true;
            continue;
        }
        // An empty string in either field means "not set", so a bare word stores a placeholder
        // instead.
        if (w[0] == "disabled" || w[0] == "differs") {
            (w[0] == "disabled" ? out.disabled : out.differs) = rest().empty() ? "(no reason given)" : rest();
            continue;
        }
        Step s;
        s.line = line;
        std::string cause = parseStep(w, s);
        if (!cause.empty()) {
            error = path + ":" + std::to_string(line) + ": " + cause;
            return false;
        }
        out.steps.push_back(std::move(s));
    }
    if (out.steps.empty()) {
        error = path + ": no steps";
        return false;
    }
    return true;
}

}  // namespace quorvan::oracle
