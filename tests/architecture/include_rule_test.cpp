// The rooms of the house, as docs/architecture.md lists them: every include
// of every file under src/, tools/ and dos/ points at its own room or at one that
// its row names; every room a row names comes earlier in the table, which
// lists the rooms bottom first, so the includes only ever look down; every source file of a room under src/ is
// named in that room's CMakeLists.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qvfont/scratch_dir.h"

namespace quorvan::testing {
namespace {

namespace fs = std::filesystem;

struct Room {
    std::string path;                     // "src/present/"
    std::vector<std::string> mayInclude;  // rooms, bottom first
};

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The rows of the page's rooms table, in their order (the bottom room first).
std::vector<Room> roomsOf(const std::string& page) {
    std::vector<Room> rooms;
    const size_t start = page.find("\n## The rooms");
    if (start == std::string::npos) return rooms;
    std::istringstream in(page.substr(start + 1));
    const std::regex row(R"(^\| `([^`]+)` \|[^|]*\|([^|]*)\|\s*$)");
    const std::regex named("`([^`]+)`");
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line) && line.rfind("## ", 0) != 0) {
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;
        Room room{m[1].str(), {}};
        const std::string cell = m[2].str();
        for (auto it = std::sregex_iterator(cell.begin(), cell.end(), named); it != std::sregex_iterator(); ++it) {
            room.mayInclude.push_back((*it)[1].str());
        }
        rooms.push_back(room);
    }
    return rooms;
}

// The room that holds `file` (a path from the top of the tree): the longest
// room path it starts with, or null.
const Room* roomOf(const std::vector<Room>& rooms, const std::string& file) {
    const Room* found = nullptr;
    for (const Room& room : rooms) {
        if (file.rfind(room.path, 0) == 0 && (!found || room.path.size() > found->path.size())) found = &room;
    }
    return found;
}

// The project's file that `name` names when `from` includes it: beside
// `from`, under src/, under include/ or from the top of the tree, as the
// builds' include paths find it. Empty for a name the project has no file of
// (a system header).
std::string resolveInclude(const fs::path& root, const std::string& from, const std::string& name) {
    for (const fs::path& base : {fs::path(from).parent_path(), fs::path("src"), fs::path("include"), fs::path()}) {
        const fs::path candidate = (base / name).lexically_normal();
        if (fs::is_regular_file(root / candidate)) return candidate.generic_string();
    }
    return {};
}

bool isSourceFile(const fs::path& path) {
    static const std::set<std::string> kEndings = {".h", ".hpp", ".c", ".cc", ".cpp", ".inc"};
    return kEndings.count(path.extension().string()) != 0;
}

std::string listed(const std::vector<std::string>& rooms) {
    if (rooms.empty()) return "no other room";
    std::string out;
    for (const std::string& room : rooms) out += (out.empty() ? "" : ", ") + room;
    return "only " + out;
}

// Every include under src/, tools/ and dos/ of the tree at `root` that the rooms
// do not allow, one line each, naming the file, the line and the include.
std::vector<std::string> ruleBreaks(const fs::path& root, const std::vector<Room>& rooms) {
    std::vector<std::string> breaks;
    const std::regex include(R"re(^\s*#\s*include\s*(["<])([^">]+)[">])re");
    for (const char* top : {"src", "tools", "dos"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            if (!entry.is_regular_file() || !isSourceFile(entry.path())) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            const Room* room = roomOf(rooms, file);
            if (!room) {
                breaks.push_back(file + " lies in no room of the table");
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string name = m[2].str();
                const std::string where = file + ":" + std::to_string(number) + " includes " + m[1].str() + name +
                                          (m[1].str() == "<" ? ">" : "\"");
                const std::string target = resolveInclude(root, file, name);
                if (target.empty()) {
                    if (m[1].str() == "\"") breaks.push_back(where + ", which is no file of the project");
                    continue;
                }
                const Room* to = roomOf(rooms, target);
                if (to == room) continue;
                const bool allowed = to && std::find(room->mayInclude.begin(), room->mayInclude.end(), to->path) !=
                                               room->mayInclude.end();
                if (!allowed) {
                    breaks.push_back(where + " (" + (to ? to->path : target) + "), but " + room->path +
                                     " may include " + listed(room->mayInclude));
                }
            }
        }
    }
    std::sort(breaks.begin(), breaks.end());
    return breaks;
}

std::vector<Room> projectRooms() { return roomsOf(readText(fs::path(QUORVAN_SOURCE_DIR) / "docs/architecture.md")); }

TEST(IncludeRule, TheTableListsTheRoomsBottomFirst) {
    const std::vector<Room> rooms = projectRooms();
    ASSERT_GE(rooms.size(), 10u) << "docs/architecture.md has no rooms table under \"## The rooms\"";
    std::set<std::string> below;
    for (const Room& room : rooms) {
        EXPECT_TRUE(fs::is_directory(fs::path(QUORVAN_SOURCE_DIR) / room.path)) << room.path << " is no folder";
        for (const std::string& other : room.mayInclude) {
            EXPECT_TRUE(below.count(other)) << room.path << " may include " << other
                                            << ", which does not come before it in the table";
        }
        below.insert(room.path);
    }
}

TEST(IncludeRule, EveryIncludeOfSrcToolsAndDosLooksDown) {
    const std::vector<Room> rooms = projectRooms();
    ASSERT_FALSE(rooms.empty());
    for (const std::string& broken : ruleBreaks(QUORVAN_SOURCE_DIR, rooms)) ADD_FAILURE() << broken;
}

TEST(IncludeRule, EverySourceFileIsNamedInItsRoomsList) {
    for (const Room& room : projectRooms()) {
        if (room.path.rfind("src/", 0) != 0) continue;
        const fs::path folder = fs::path(QUORVAN_SOURCE_DIR) / room.path;
        std::set<std::string> words;
        std::istringstream list(readText(folder / "CMakeLists.txt"));
        for (std::string word; list >> word;) {
            word.erase(std::remove_if(word.begin(), word.end(), [](char c) { return c == '(' || c == ')'; }),
                       word.end());
            words.insert(word);
        }
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string ending = entry.path().extension().string();
            if (ending != ".cpp" && ending != ".c") continue;
            EXPECT_TRUE(words.count(entry.path().filename().string()))
                << room.path << entry.path().filename().string() << " is named in no list of " << room.path
                << "CMakeLists.txt, so no build compiles it";
        }
    }
}

// The check itself, on a tree of two rooms: an include that looks up and one
// that names no file are found, with their lines; one that looks down is not.
TEST(IncludeRule, FindsAnIncludeThatLooksUp) {
    ScratchDir root;
    fs::create_directories(root.file("src/low"));
    fs::create_directories(root.file("src/high"));
    root.write("src/low/low.h", "#pragma once\n\n#include \"high/high.h\"\n#include <vector>\n#include \"gone.h\"\n");
    root.write("src/high/high.h", "#pragma once\n#include \"low/low.h\"\n#include \"high/high.h\"\n");
    const std::vector<Room> rooms = roomsOf(
        "# Page\n\n## The rooms\n\n| Room | Holds | May include |\n|---|---|---|\n"
        "| `src/low/` | the floor | nothing else |\n| `src/high/` | the roof | `src/low/` |\n\n## Next\n");
    ASSERT_EQ(rooms.size(), 2u);
    const std::vector<std::string> expected = {
        "src/low/low.h:3 includes \"high/high.h\" (src/high/), but src/low/ may include no other room",
        "src/low/low.h:5 includes \"gone.h\", which is no file of the project",
    };
    EXPECT_EQ(ruleBreaks(root.file(""), rooms), expected);
}

}  // namespace
}  // namespace quorvan::testing
