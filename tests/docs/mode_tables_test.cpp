// The mode tables of the README, the guide and quorvan.h say what the
// adapter's mode table (src/platform/emulated/vbe_mode_table.h) holds: every
// mode, each with its size, and nothing else. A mode added to the table
// fails here until the documents name it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/emulated/vbe_mode_table.h"

namespace quorvan::testing {
namespace {

using Modes = std::map<uint16_t, std::pair<int, int>>;  // number: width, height

std::string readText(const std::string& path) {
    std::ifstream in(QUORVAN_SOURCE_DIR "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        const size_t first = part.find_first_not_of(' ');
        const size_t last = part.find_last_not_of(' ');
        parts.push_back(first == std::string::npos ? "" : part.substr(first, last - first + 1));
    }
    return parts;
}

// The modes of a markdown table whose rows pair a cell of mode numbers
// ("150h" or "154h, 155h") with a cell of as many sizes ("320 x 200").
Modes markdownModes(const std::string& document, std::string& problem) {
    const std::regex numbers(R"(([0-9A-F]{3})h(, [0-9A-F]{3}h)*)");
    const std::regex size(R"((\d+) x (\d+))");
    Modes modes;
    std::stringstream lines(document);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) != 0) continue;
        const std::vector<std::string> cells = split(line, '|');
        for (size_t i = 0; i + 1 < cells.size(); ++i) {
            if (!std::regex_match(cells[i], numbers)) continue;
            const std::vector<std::string> names = split(cells[i], ',');
            const std::vector<std::string> sizes = split(cells[i + 1], ',');
            if (names.size() != sizes.size()) problem += "a row pairs " + cells[i] + " with " + cells[i + 1] + "\n";
            for (size_t k = 0; k < names.size() && k < sizes.size(); ++k) {
                std::smatch m;
                if (!std::regex_match(sizes[k], m, size)) continue;
                const auto number = static_cast<uint16_t>(std::stoi(names[k], nullptr, 16));
                modes[number] = {std::stoi(m[1]), std::stoi(m[2])};
            }
        }
    }
    return modes;
}

// The modes "NNNh W x H" of the text between `from` and the next `to`.
Modes listedModes(const std::string& document, const std::string& from, const std::string& to) {
    const size_t start = document.find(from);
    if (start == std::string::npos) return {};
    const std::string text = document.substr(start, document.find(to, start) - start);
    const std::regex mode(R"(([0-9A-F]{3})h (\d+) x (\d+))");
    Modes modes;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), mode); it != std::sregex_iterator(); ++it) {
        modes[static_cast<uint16_t>(std::stoi((*it)[1], nullptr, 16))] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    }
    return modes;
}

Modes adapterModes() {
    Modes modes;
    for (const emulated::VbeModeSpec& mode : emulated::kVbeModes) modes[mode.number] = {mode.width, mode.height};
    return modes;
}

std::string describe(uint16_t number, std::pair<int, int> size) {
    char text[40];
    std::snprintf(text, sizeof text, "%03Xh %d x %d", number, size.first, size.second);
    return text;
}

// What `where` says that the mode table does not, and the other way round.
std::string differences(const std::string& where, const Modes& documented) {
    const Modes table = adapterModes();
    std::string out;
    for (const auto& [number, size] : table) {
        auto it = documented.find(number);
        if (it == documented.end()) {
            out += where + " lacks mode " + describe(number, size) + "\n";
        } else if (it->second != size) {
            out += where + " gives mode " + describe(number, it->second) + ", the mode table " +
                   describe(number, size) + "\n";
        }
    }
    for (const auto& [number, size] : documented) {
        if (!table.count(number)) out += where + " names mode " + describe(number, size) + ", which the adapter lacks\n";
    }
    return out;
}

TEST(ModeTables, TheDocumentsNameEveryModeOfTheAdapterWithItsSize) {
    for (const char* path : {"README.md", "docs/guide.md"}) {
        std::string problem;
        const Modes modes = markdownModes(readText(path), problem);
        EXPECT_EQ(problem + differences(path, modes), "")
            << "the mode table is src/platform/emulated/vbe_mode_table.h; make " << path << "'s table say the same";
    }
    const std::string header = readText("include/quorvan.h");
    const Modes listed = listedModes(header, "The emulated adapter's 8-bpp modes:", "*/");
    EXPECT_EQ(differences("include/quorvan.h (SETVESAMODE)", listed), "")
        << "the mode table is src/platform/emulated/vbe_mode_table.h; make the comment of SETVESAMODE say the same";
}

// The check itself: a table that lacks a mode, gives another size or names
// one too many is told apart from one that agrees.
TEST(ModeTables, TheCheckSeesEveryKindOfDrift) {
    Modes right = adapterModes();
    EXPECT_EQ(differences("x", right), "");
    Modes lacking = right;
    lacking.erase(0x101);
    EXPECT_EQ(differences("x", lacking), "x lacks mode 101h 640 x 480\n");
    Modes resized = right;
    resized[0x150] = {320, 240};
    EXPECT_EQ(differences("x", resized), "x gives mode 150h 320 x 240, the mode table 150h 320 x 200\n");
    Modes extra = right;
    extra[0x17F] = {1, 2};
    EXPECT_EQ(differences("x", extra), "x names mode 17Fh 1 x 2, which the adapter lacks\n");
    std::string problem;
    const Modes parsed = markdownModes("| Mode | Size |\n|---|---|\n| 154h, 155h | 400 x 300, 512 x 384 |\n"
                                       "| 101h | 640 x 480 | | | |\n| 102h, 103h | 1 x 1 |\n",
                                       problem);
    EXPECT_EQ(parsed, (Modes{{0x154, {400, 300}}, {0x155, {512, 384}}, {0x101, {640, 480}}, {0x102, {1, 1}}}));
    EXPECT_EQ(problem, "a row pairs 102h, 103h with 1 x 1\n");
}

}  // namespace
}  // namespace quorvan::testing
