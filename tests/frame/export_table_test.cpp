// The export table: ordinals, names, and what the shared library exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "quorvan.h"

namespace {

// Reads the library's export table through qv_export_count and qv_export_at and checks it from
// several sides. exportRows collects the table into rows, which are tested for order and unique
// names, looked up in the shared library loaded with dlopen, and compared with the symbols that nm
// lists. The last test holds them against a written-out list, so a changed ordinal or name fails
// even when table and library agree with each other.
struct Row {
    uint16_t ordinal;
    std::string name;
};

// Walks the table by index and copies each name into its row. The index just past the end must be
// refused, and null output pointers are allowed there. EXPECT is used because ASSERT can't leave a
// function that returns a value.
std::vector<Row> exportRows() {
    std::vector<Row> rows;
    for (int i = 0; i < qv_export_count(); ++i) {
        uint16_t ordinal = 0;
        const char* name = nullptr;
        EXPECT_TRUE(qv_export_at(i, &ordinal, &name));
        rows.push_back({ordinal, name});
    }
    EXPECT_FALSE(qv_export_at(qv_export_count(), nullptr, nullptr));
    return rows;
}

TEST(ExportTable, OrdinalsAscendAndNamesAreUnique) {
    std::vector<Row> rows = exportRows();
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(rows[i - 1].ordinal, rows[i].ordinal) << rows[i].name;
        }
        // insert reports false in its second member when the name is already in the set, which
        // marks a duplicate.
        EXPECT_TRUE(names.insert(rows[i].name).second) << rows[i].name;
        EXPECT_GE(rows[i].ordinal, 1);
        EXPECT_LE(rows[i].ordinal, 104);
    }
    EXPECT_EQ(rows.back().name, "WEP");
    EXPECT_EQ(rows.back().ordinal, 104);
}

TEST(ExportTable, TheSharedLibraryFindsEveryEntryByNameAndOrdinal) {
    void* library = dlopen(QUORVAN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // Taken from the loaded library, like the symbols below, so that the two addresses belong to
    // the same copy and can be compared.
    auto byOrdinal = reinterpret_cast<QV_PROC (*)(uint16_t)>(dlsym(library, "qv_entry_by_ordinal"));
    ASSERT_NE(byOrdinal, nullptr);
    std::set<uint16_t> used;
    for (const Row& row : exportRows()) {
        void* symbol = dlsym(library, row.name.c_str());
        EXPECT_NE(symbol, nullptr) << row.name;
        EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(row.ordinal)), symbol) << row.name;
        used.insert(row.ordinal);
    }
    // Ordinals without an entry must give null: 0, gaps such as 18, 19 and 46, and the numbers
    // above 104.
    for (uint16_t ordinal = 0; ordinal < 300; ++ordinal) {
        if (!used.count(ordinal)) {
            EXPECT_EQ(byOrdinal(ordinal), nullptr) << ordinal;
        }
    }
    dlclose(library);
}

TEST(ExportTable, NothingElseIsExported) {
    std::string command = std::string("nm -D --defined-only '") + QUORVAN_LIBRARY_PATH + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> expected;
    for (const Row& row : exportRows()) expected.insert(row.name);
    std::set<std::string> exported;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[400] = {};
        // An nm line holds address, type and name; the address is skipped, and lines of another
        // shape are passed over. The width 399 leaves room for the terminating zero in name.
        if (sscanf(line, "%*s %c %399s", &type, name) != 2) continue;
        // These capital letters mark global code, data, zero-initialised and read-only symbols.
        // Other types, such as weak symbols, are not compared.
        if (type != 'T' && type != 'D' && type != 'B' && type != 'R') continue;
        std::string n = name;
        // The qv_ functions are exported beside the table and are not part of it.
        if (n.rfind("qv_", 0) == 0) continue;
        exported.insert(n);
    }
    // A failed nm is reported here as such, before the sets are compared.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(exported, expected);
}

TEST(ExportTable, HoldsTheFiftyThreeEntryPointsAndWep) {
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {1, "GETVBEVER"},   {2, "SETVESAMODE"}, {3, "SETMODE"},     {4, "GETMODE"},     {5, "GETMODEINFO"},
        {6, "SETPARAMS"},   {7, "SETVIRTUAL"},  {8, "CREATEVSEG"},  {9, "SCROLLTO"},    {10, "SETCOL"},
        {11, "SETFON"},     {12, "CLEAR"},      {13, "PUTP"},       {14, "HLINE"},      {15, "VLINE"},
        {16, "RECT"},       {17, "BAR"},        {20, "SETRGBREG"},  {21, "SETPALETTE"}, {22, "GETPALETTE"},
        {23, "SETUSERPAL"}, {24, "CALCRGBPAL"}, {25, "CALCPAL"},    {26, "ADJUSTBAR"},  {27, "USERCOL"},
        {28, "RGBCOL"},     {29, "ADJUST"},     {30, "PUTIMAGE"},   {31, "GETIMAGE"},   {32, "PUTSPR"},
        {33, "SETCLIP"},    {40, "LOADFONT"},   {41, "REGISTERFONT"}, {42, "SETFONT"},  {43, "SETFCOL"},
        {44, "WRTSTR"},     {45, "WRTSTR2"},    {47, "SETFONTMODE"}, {48, "GETSTRLEN"}, {49, "GETFONTNUM"},
        {60, "SETCURSOR"},  {61, "SETCURSWIN"}, {62, "SHOWCURS"},   {63, "HIDECURS"},   {64, "MOVECURS"},
        {65, "OFSCURS"},    {66, "GETCURSX"},   {67, "GETCURSY"},   {68, "CHANGECURS"}, {100, "GETMAINADDR"},
        {101, "GETVSEG"},   {102, "SETVSEG"},   {103, "STATUSLINE"}, {104, "WEP"},
    };
    // Guards the list above against a lost or doubled line: 53 entry points and WEP.
    ASSERT_EQ(expected.size(), 54u);
    std::vector<std::pair<uint16_t, std::string>> actual;
    for (const Row& row : exportRows()) actual.push_back({row.ordinal, row.name});
    EXPECT_EQ(actual, expected);
}

}  // namespace
