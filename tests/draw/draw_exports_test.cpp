// The drawing and cursor entry points sit at their ordinals.
#include <gtest/gtest.h>

#include "quorvan.h"

namespace {

// Looks up each listed ordinal and compares the result with the address of the function itself.
// ROW makes both the printed name and the address from one token, so the two cannot drift apart.
TEST(DrawingExports, OrdinalsNameTheEntryPoints) {
    struct Row {
        uint16_t ordinal;
        const char* name;
        QV_PROC entry;
    } rows[] = {
#define ROW(ordinal, name) {ordinal, #name, reinterpret_cast<QV_PROC>(&name)}
        ROW(10, SETCOL),    ROW(11, SETFON),     ROW(12, CLEAR),    ROW(13, PUTP),     ROW(14, HLINE),
        ROW(15, VLINE),     ROW(16, RECT),       ROW(17, BAR),      ROW(30, PUTIMAGE), ROW(31, GETIMAGE),
        ROW(32, PUTSPR),    ROW(33, SETCLIP),    ROW(60, SETCURSOR), ROW(61, SETCURSWIN), ROW(62, SHOWCURS),
        ROW(63, HIDECURS),  ROW(64, MOVECURS),   ROW(65, OFSCURS),  ROW(66, GETCURSX), ROW(67, GETCURSY),
        ROW(68, CHANGECURS),
#undef ROW
    };
    for (const Row& row : rows) EXPECT_EQ(qv_entry_by_ordinal(row.ordinal), row.entry) << row.name;
    // Ordinals in the gaps and just past the last entry must give null, not a neighbouring
    // function.
    for (uint16_t unused : {18, 19, 34, 39, 50, 59, 69}) EXPECT_EQ(qv_entry_by_ordinal(unused), nullptr) << unused;
}

}  // namespace
