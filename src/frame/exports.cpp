// Ordinal lookup and module identity.
#include <cstddef>

#include "quorvan.h"

namespace {

struct ExportRow {
    uint16_t ordinal;
    const char* name;
    QV_PROC proc;
};

// The export list is expanded in place, each entry becoming one row: QV_EXPORT(104, WEP) gives
// 104, the text WEP and the address of that function.
const ExportRow kExports[] = {
#define QV_EXPORT(ordinal, name) {ordinal, #name, reinterpret_cast<QV_PROC>(&name)},
#include "frame/export_list.h"
#undef QV_EXPORT
};

constexpr int kExportCount = static_cast<int>(sizeof(kExports) / sizeof(kExports[0]));

}  // namespace

extern "C" {

const char* qv_module_name(void) { return "QUORVAN"; }

const char* qv_module_description(void) {
    return "This is Video Driver (SVGA 256-colors, Linear modes). ";
}

// Searches by value because the ordinals jump from 9 to 101; an ordinal not in the list gives
// null.
QV_PROC qv_entry_by_ordinal(uint16_t ordinal) {
    for (const ExportRow& row : kExports) {
        if (row.ordinal == ordinal) return row.proc;
    }
    return nullptr;
}

int qv_export_count(void) { return kExportCount; }

// Position i counts from 0 and is no ordinal: 9 yields ordinal 101. Either pointer may be null.
int qv_export_at(int i, uint16_t* ordinal, const char** name) {
    if (i < 0 || i >= kExportCount) return 0;
    if (ordinal) *ordinal = kExports[i].ordinal;
    if (name) *name = kExports[i].name;
    return 1;
}

}  // extern "C"
